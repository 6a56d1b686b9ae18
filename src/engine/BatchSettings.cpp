/*
 * Holds the batch settings' starting values: no abort requested, the default postfix, and outputs
 * beside their inputs.
 */
#include "BatchSettings.h"

std::atomic<bool> AbortRequested{false};
NativeString Postfix(DefaultPostfix);
NativeString OutputFolder;
bool SyncOutputs = false;
