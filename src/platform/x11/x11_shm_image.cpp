#include "platform/x11/x11_shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

// X headers last: they define macros (None, Bool, Status) that Qt headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace velmora::platform::x11 {

struct X11ShmImage::Segment {
    XShmSegmentInfo info{};
    size_t bytes = 0;
};

X11ShmImage::X11ShmImage(_XDisplay* display) : display_(display) {
    available_ = display_ && XShmQueryExtension(display_);
}

// The desktop outlives Qt's connection (it is torn down at exit), so no request
// goes out here: the server lets go of the segment when the connection closes.
X11ShmImage::~X11ShmImage() { release_segment(false); }

void X11ShmImage::release_segment(bool detach_from_server) {
    if (!segment_) return;
    if (detach_from_server) {
        XShmDetach(display_, &segment_->info);
        XSync(display_, False);
    }
    shmdt(segment_->info.shmaddr);
    delete segment_;
    segment_ = nullptr;
}

bool X11ShmImage::ensure_segment(size_t bytes) {
    if (segment_ && segment_->bytes >= bytes) return true;
    release_segment(true);
    auto* s = new Segment;
    s->bytes = bytes;
    s->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s->info.shmid < 0) {
        delete s;
        return false;
    }
    s->info.shmaddr = static_cast<char*>(shmat(s->info.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes away with the last detach,
    // even if this process dies.
    shmctl(s->info.shmid, IPC_RMID, nullptr);
    if (s->info.shmaddr == reinterpret_cast<char*>(-1)) {
        delete s;
        return false;
    }
    s->info.readOnly = False;
    if (!XShmAttach(display_, &s->info)) {
        shmdt(s->info.shmaddr);
        delete s;
        return false;
    }
    XSync(display_, False);
    segment_ = s;
    return true;
}

_XImage* X11ShmImage::read(unsigned long window, void* visual, int depth, int x, int y, int w, int h) {
    if (!available_ || w <= 0 || h <= 0 || !ensure_segment(size_t(w) * size_t(h) * 4)) return nullptr;
    XImage* image = XShmCreateImage(display_, static_cast<Visual*>(visual), unsigned(depth), ZPixmap,
                                    segment_->info.shmaddr, &segment_->info, unsigned(w), unsigned(h));
    if (!image) return nullptr;
    // A failed read is an X error, which Qt's connection ignores; the call returns false.
    if (size_t(image->bytes_per_line) * size_t(h) > segment_->bytes ||
        !XShmGetImage(display_, window, image, x, y, AllPlanes)) {
        release(image);
        return nullptr;
    }
    return image;
}

void X11ShmImage::release(_XImage* image) {
    if (!image) return;
    image->data = nullptr;  // the segment's memory is not the image's to free
    XDestroyImage(image);
}

}  // namespace velmora::platform::x11
