#include "RunningMark.h"

#include <windows.h>

#include <sddl.h>

void MarkRunning() {
  // Everyone may wait on the mutex and no one may do more: a program started
  // by another user then opens the same mutex instead of being refused it,
  // and the mutex lasts while any of them runs.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1, &descriptor,
                                                       nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // The handle stays open on purpose: the end of the process closes it.
  CreateMutexExW(descriptor != nullptr ? &attributes : nullptr, RunningMutexName, 0, SYNCHRONIZE);
  LocalFree(descriptor);
}
