#pragma once

// Window, process, cursor and key queries and window style changes, written
// against Win32 and std types only so the same code runs in the Wine tests.

#include <windows.h>

#include <optional>
#include <string>

namespace velmora::platform::win32 {

// The top-level root of a window (GetAncestor GA_ROOT), the window itself when
// that fails; nullptr for nullptr.
HWND root_window(HWND window);
// The root-normalised foreground window; nullptr when none.
HWND foreground_window();
// Id of the process owning the window; 0 on failure.
DWORD window_process_id(HWND window);
// Class name of the window's root, trimmed; empty on failure.
std::wstring window_class_name(HWND window);
// Lower-case file name of a process's image ("ragexe.exe"); empty when unknown.
std::wstring process_image_name(DWORD pid);
// The same name taken from a process snapshot only; empty when not found.
std::wstring snapshot_process_image_name(DWORD pid);
// Lower-case final component of a path split at '\' and '/'.
std::wstring lower_file_name(const std::wstring& path);

// Sets (or clears, for nullptr) the owner of a top-level window.
bool set_owner_window(HWND window, HWND owner);
// Makes the window the foreground window.
bool bring_to_front(HWND window);
// Lets the process bring its windows to the front (AllowSetForegroundWindow).
bool allow_foreground(DWORD pid);
// Top-most without moving, resizing or activating; also refreshes the frame
// so a changed extended style takes effect.
bool set_topmost(HWND window);
// Extended style for letting clicks through: layered, transparent, top-most,
// neither a tool window (capture software would skip it) nor an app window.
bool set_click_through(HWND window, bool enabled);
// Never activated by the system: a click leaves the foreground window in
// front, and closing or minimising the window in front passes this one over.
bool set_no_activate(HWND window);
// Off the taskbar but still listed for capture software: no app-window or
// tool-window style, so the taskbar skips it only while it has an owner.
// False when the window has no owner (it would show on the taskbar).
bool set_skip_taskbar(HWND window);

// Whether a visible, not minimised top-level window of the process overlaps
// the screen rectangle (left, top, right, bottom).
bool process_window_over(DWORD pid, const RECT& area);

std::optional<POINT> cursor_pos();
// Client area in screen pixels: left, top, right, bottom.
std::optional<RECT> client_rect_on_screen(HWND window);
// Whether the key is held now (high bit of GetAsyncKeyState).
bool is_key_down(int vk);

}  // namespace velmora::platform::win32
