#pragma once
// The ids of the dialogs' controls, one per control of the templates that has an
// id of its own. The numbers are those of the window the program was first
// built as; the commands' wiring and the tests find controls by them.

namespace tavlo::res {

inline constexpr int kStaticId = -1;  // labels and frames carry no id of their own

// Main dialog.
inline constexpr int kIdOk = 1;  // "Exit"; also the About box's "OK"
inline constexpr int kIdConnected = 1002;
inline constexpr int kIdVersion = 1003;
inline constexpr int kIdStatus = 1006;
inline constexpr int kIdCutForward = 1007;
inline constexpr int kIdErasePic = 1008;
inline constexpr int kIdTempo = 1011;
inline constexpr int kIdMotorOn = 1012;
inline constexpr int kIdSteps = 1013;
inline constexpr int kIdMotorOff = 1015;
inline constexpr int kIdMotors = 1016;
inline constexpr int kIdCutBack = 1017;
inline constexpr int kIdCutRepeat = 1018;
inline constexpr int kIdLog = 1019;
inline constexpr int kIdReadPic = 1020;
inline constexpr int kIdWritePic = 1021;
inline constexpr int kIdTypeA = 1029;
inline constexpr int kIdAddressEdit = 1030;
inline constexpr int kIdHiddenDefault = 1031;  // "Button2": takes Enter, does nothing

}  // namespace tavlo::res
