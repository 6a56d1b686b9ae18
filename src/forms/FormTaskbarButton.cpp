/*
 * Drives a form's task-bar button: the progress bar goes through the shell's ITaskbarList3 and
 * flashing through FlashWindowEx. The form passes each of its messages to FormMessage. The shell's
 * "TaskbarButtonCreated" message creates the task-bar list on first arrival and replays the stored
 * state and percent. Activation of the program stops a flash.
 */
#include "FormTaskbarButton.h"

namespace {

TBPFLAG ProgressFlag(TTaskbarProgress state) {
  switch (state) {
  case TTaskbarProgress::Normal:
    return TBPF_NORMAL;
  case TTaskbarProgress::Error:
    return TBPF_ERROR;
  case TTaskbarProgress::None:
    break;
  }
  return TBPF_NOPROGRESS;
}

void FlashTaskbarButton(HWND window, DWORD flags) {
  FLASHWINFO flash{sizeof flash, window, flags, 0, 0};
  FlashWindowEx(&flash);
}

}  // namespace

TFormTaskbarButton::TFormTaskbarButton(TForm& form)
    : FForm(form),
      FButtonCreatedMessage(RegisterWindowMessageW(L"TaskbarButtonCreated")),
      FComInitialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  // Explorer does not run elevated: let its announcement reach an elevated program.
  ChangeWindowMessageFilterEx(form.Handle(), FButtonCreatedMessage, MSGFLT_ALLOW, nullptr);
  // From here on, WindowProc passes each message of the form to FormMessage.
  form.FTaskbarButton = this;
}

TFormTaskbarButton::~TFormTaskbarButton() {
  // Unhooks only if the form still points here.
  if (FForm.FTaskbarButton == this) FForm.FTaskbarButton = nullptr;
  // Released before CoUninitialize, while COM is still initialized.
  FTaskbarList.reset();
  if (FComInitialized) CoUninitialize();
}

void TFormTaskbarButton::FormMessage(const TMessage& message) {
  if (message.Msg == FButtonCreatedMessage) ButtonCreated();
  if (message.Msg == WM_ACTIVATEAPP && message.WParam) StopFlashing();
}

void TFormTaskbarButton::ButtonCreated() {
  if (!FTaskbarList) {
    ITaskbarList3* list = nullptr;
    // Without a list, the progress setters only record the state.
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&list)))) return;
    FTaskbarList.reset(list);
    if (FAILED(FTaskbarList->HrInit())) {
      FTaskbarList.reset();
      return;
    }
  }
  ApplyProgress();
}

void TFormTaskbarButton::ApplyProgress() const {
  if (!FTaskbarList) return;
  FTaskbarList->SetProgressState(FForm.Handle(), ProgressFlag(FState));
  // None hides the bar, so it gets no value.
  if (FState != TTaskbarProgress::None) FTaskbarList->SetProgressValue(FForm.Handle(), FPercent, 100);
}

void TFormTaskbarButton::SetProgressState(TTaskbarProgress state) {
  FState = state;
  // A later ApplyProgress with Normal then starts from 0.
  if (state == TTaskbarProgress::None) FPercent = 0;
  if (FTaskbarList) FTaskbarList->SetProgressState(FForm.Handle(), ProgressFlag(state));
}

void TFormTaskbarButton::SetProgressValue(int percent) {
  // A value implies a visible bar: SetProgressValue(40) from None gives Normal at 40 of 100.
  if (FState == TTaskbarProgress::None) FState = TTaskbarProgress::Normal;
  FPercent = percent;
  if (FTaskbarList) FTaskbarList->SetProgressValue(FForm.Handle(), percent, 100);
}

void TFormTaskbarButton::Flash() {
  FFlashing = true;
  // FLASHW_TIMERNOFG keeps flashing until this form reaches the foreground.
  FlashTaskbarButton(FForm.Handle(), FLASHW_TRAY | FLASHW_TIMERNOFG);
}

void TFormTaskbarButton::StopFlashing() {
  // The timer stops by itself only when this form comes to the foreground,
  // not when the user comes back to another window of the program.
  if (!FFlashing) return;
  FFlashing = false;
  FlashTaskbarButton(FForm.Handle(), FLASHW_STOP);
}

bool TFormTaskbarButton::ProgramInForeground() const {
  DWORD process = 0;
  const HWND foreground = GetForegroundWindow();
  // True for any window of this process, not only this form.
  return foreground && GetWindowThreadProcessId(foreground, &process) && process == GetCurrentProcessId();
}
