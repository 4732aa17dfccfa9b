// Members whose work is not built yet. Each refuses: a scriptable member returns 1, a step FALSE or
// -1, a handler leaves its message to the window's default, and a notification does nothing, so that a page
// sees that nothing happened.
#include "vkcamera/camera_base.h"

// clang-format off
long CVKCameraBase::ShowOSD(long, long, long, long, long, long, const wchar_t*) { return 1; }
long CVKCameraBase::UpdateOSD(long, const wchar_t*) { return 1; }
long CVKCameraBase::UpdateOSDTime(long) { return 1; }
long CVKCameraBase::ShowTime(long, long, long, long, long) { return 1; }
long CVKCameraBase::MotionDetection(long) { return 1; }
long CVKCameraBase::SetVideoZoom(double) { return 1; }
long CVKCameraBase::addROIRect(long, long, long, long) { return 1; }
long CVKCameraBase::delROIArr(long) { return 1; }
long CVKCameraBase::addRegionCoverRect(long, long, long, long) { return 1; }
long CVKCameraBase::delRegionCoverArr(long) { return 1; }
long CVKCameraBase::addMDOccludeRect(long, long, long, long) { return 1; }
long CVKCameraBase::delMDOccludeRect() { return 1; }
long CVKCameraBase::addMDRect(long, long, long, long) { return 1; }
long CVKCameraBase::delMDRect(long) { return 1; }
long CVKCameraBase::getRegionInvasionPos(long, int*, unsigned) { return 1; }
long CVKCameraBase::delRegionInvasionArr(long) { return 1; }
long CVKCameraBase::getBorderDetectionPos(long, int*, unsigned) { return 1; }
long CVKCameraBase::delBorderDetectionArr(long) { return 1; }
long CVKCameraBase::addRegionInvasion(long, long, long, long, long, long, long, long, long) { return 1; }
long CVKCameraBase::ChangeDetectDirect(long, const wchar_t*) { return 1; }
long CVKCameraBase::addBorderDetection(long, long, long, long, long, const wchar_t*) { return 1; }
long CVKCameraBase::getOSDTitlePos(long, long*, long*) { return 1; }
long CVKCameraBase::getOSDTimePos(long*, long*) { return 1; }
long CVKCameraBase::getROIRectPos(long, long*, long*, long*, long*) { return 1; }
long CVKCameraBase::getRegionCoverPos(long, long*, long*, long*, long*) { return 1; }
long CVKCameraBase::getMDOccludePos(long*, long*, long*, long*) { return 1; }
long CVKCameraBase::getMDPos(long, long*, long*, long*, long*) { return 1; }
long CVKCameraBase::setOSDStatus(long) { return 1; }
long CVKCameraBase::setIllegalStatus(long) { return 1; }
long CVKCameraBase::setHighlightRect(long, long) { return 1; }
long CVKCameraBase::startPTZRegionCoverEdit(long, long, long, long, long, long, long, long) { return 1; }
long CVKCameraBase::endPTZRegionCoverEdit(long, int*, unsigned) { return 1; }
long CVKCameraBase::addACRect(long, long, long, long) { return 1; }
long CVKCameraBase::delACRect(long) { return 1; }
long CVKCameraBase::getACPos(long, long*, long*, long*, long*) { return 1; }
long CVKCameraBase::setACReso(long, long) { return 1; }
long CVKCameraBase::addWBRect(long, long, long, long) { return 1; }
long CVKCameraBase::delWBRect(long) { return 1; }
long CVKCameraBase::getWBPos(long, long*, long*, long*, long*) { return 1; }
long CVKCameraBase::setWBReso(long, long) { return 1; }
long CVKCameraBase::get_bShowWeek(long*) { return 1; }
long CVKCameraBase::put_bShowWeek(long) { return 1; }
long CVKCameraBase::put_OSDTitleStr(long, const wchar_t*) { return 1; }
long CVKCameraBase::get_bROIOn(long*) { return 1; }
long CVKCameraBase::put_bROIOn(long) { return 1; }
long CVKCameraBase::get_OSDArrLen(long*) { return 1; }
long CVKCameraBase::get_ROIArrLen(long*) { return 1; }
long CVKCameraBase::get_bRegionCoverOn(long*) { return 1; }
long CVKCameraBase::put_bRegionCoverOn(long) { return 1; }
long CVKCameraBase::get_RegionCoverArrLen(long*) { return 1; }
long CVKCameraBase::get_bDigitalZoomOn(long*) { return 1; }
long CVKCameraBase::put_bDigitalZoomOn(long) { return 1; }
long CVKCameraBase::get_MDOccludeOn(long*) { return 1; }
long CVKCameraBase::put_MDOccludeOn(long) { return 1; }
long CVKCameraBase::get_MDArrLen(long*) { return 1; }
long CVKCameraBase::get_RegionInvasion(int*) { return 1; }
long CVKCameraBase::put_RegionInvasion(long) { return 1; }
long CVKCameraBase::get_RegionInvasionArrLen(int*) { return 1; }
long CVKCameraBase::get_BorderDetection(int*) { return 1; }
long CVKCameraBase::put_BorderDetection(long) { return 1; }
long CVKCameraBase::get_BorderDetectionArrLen(int*) { return 1; }
long CVKCameraBase::put_MotionDetecArrLen(long) { return 1; }
long CVKCameraBase::get_b3DPositionOn(long*) { return 1; }
long CVKCameraBase::put_b3DPositionOn(long) { return 1; }
long CVKCameraBase::get_bRegionFocusOn(long*) { return 1; }
long CVKCameraBase::put_bRegionFocusOn(long) { return 1; }
long CVKCameraBase::get_bRegionExposeOn(long*) { return 1; }
long CVKCameraBase::put_bRegionExposeOn(long) { return 1; }
long CVKCameraBase::put_OverLineDetectionOn(long) { return 1; }
long CVKCameraBase::get_OverLineDetectionArrLen(long*) { return 1; }
long CVKCameraBase::getOverLineDetectionPos(long, int*, unsigned) { return 1; }
long CVKCameraBase::delOverLineDetectionArr(long) { return 1; }
long CVKCameraBase::addOverLineDetection(long, long, long, long, const wchar_t*) { return 1; }
long CVKCameraBase::setGrids(long, long) { return 1; }
long CVKCameraBase::setOSDSpacing(long, long) { return 1; }
long CVKCameraBase::get_bRegionCoverPTZOn(long*) { return 1; }
long CVKCameraBase::put_bRegionCoverPTZOn(long) { return 1; }
long CVKCameraBase::get_RegionCoverPTZLimit(long*) { return 1; }
long CVKCameraBase::put_RegionCoverPTZLimit(long) { return 1; }
long CVKCameraBase::get_curPTZRegionCoverCnt(long*) { return 1; }
long CVKCameraBase::put_areaCompensation(long) { return 1; }
long CVKCameraBase::put_whiteBalance(long) { return 1; }
long CVKCameraBase::OnDigitalZoomCommonPart(long*, long*, long*, long*) { return 1; }
long CVKCameraBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
long CVKCameraBase::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
void CVKCameraBase::SetRectArrLen(int) {}
// clang-format on
