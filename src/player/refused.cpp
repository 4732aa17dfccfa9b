// Members whose work is not built yet. Each refuses: a scriptable member returns 1, a step FALSE or
// -1, a handler leaves its message to the window's default, and a notification does nothing, so that a page
// sees that nothing happened.
#include "vkcamera/camera_base.h"

// clang-format off
long CVKCameraBase::ShowOSD(long, long, long, long, long, long, const wchar_t*) { return 1; }
long CVKCameraBase::UpdateOSD(long, const wchar_t*) { return 1; }
long CVKCameraBase::UpdateOSDTime(long) { return 1; }
long CVKCameraBase::ShowTime(long, long, long, long, long) { return 1; }
long CVKCameraBase::SetVideoZoom(double) { return 1; }
long CVKCameraBase::getOSDTitlePos(long, long*, long*) { return 1; }
long CVKCameraBase::getOSDTimePos(long*, long*) { return 1; }
long CVKCameraBase::setOSDStatus(long) { return 1; }
long CVKCameraBase::get_bShowWeek(long*) { return 1; }
long CVKCameraBase::put_bShowWeek(long) { return 1; }
long CVKCameraBase::put_OSDTitleStr(long, const wchar_t*) { return 1; }
long CVKCameraBase::get_OSDArrLen(long*) { return 1; }
long CVKCameraBase::get_bDigitalZoomOn(long*) { return 1; }
long CVKCameraBase::put_bDigitalZoomOn(long) { return 1; }
long CVKCameraBase::setOSDSpacing(long, long) { return 1; }
long CVKCameraBase::OnDigitalZoomCommonPart(long*, long*, long*, long*) { return 1; }
long CVKCameraBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
// clang-format on
