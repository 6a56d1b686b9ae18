#pragma once
// Windows only: a case that needs state no other case of this program may
// have touched (the batch's end, which once reported stays so) runs in a new
// process of its own, whether the program runs all its cases or one.

// Runs the current case again in a new process of this program and takes
// that process's result as the case's: true then, and the caller returns at
// once. False in that process, where the case is to run.
bool RunCaseInNewProcess();
