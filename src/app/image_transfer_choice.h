#pragma once

namespace velmora {

// How Qt hands window pixels to the X server. The view window repaints a few
// small squares twenty times a second; over X shared memory every such frame
// costs a round trip and a completion event, two thread wake-ups, which is
// more than sending the pixels with the request. Qt reads the choice once,
// when the application object is made: hold one of these across that, so
// that programs started later (the magnifier) keep their own default. A
// choice the user already made in the environment stands.
class ImageTransferChoice {
  public:
    ImageTransferChoice();
    ~ImageTransferChoice();
    ImageTransferChoice(const ImageTransferChoice&) = delete;
    ImageTransferChoice& operator=(const ImageTransferChoice&) = delete;

  private:
    bool set_ = false;
};

}  // namespace velmora
