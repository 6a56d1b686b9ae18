#pragma once
// Root reads and writes whatever the permission bits say, so a case about
// them proves nothing as root, which is how CI runs the suite.

#ifdef _WIN32

// The read-only attribute holds for every user.
inline bool RunCaseAsUnprivilegedUser() { return false; }

#else

// Where this process is root, runs the current case again in a child of this
// program with uid and gid 65534 and no other groups, and takes the child's
// result as the case's: true then, and the caller returns at once. False
// where the case is to run here. The case fails, never skips, where the
// child cannot be started so.
bool RunCaseAsUnprivilegedUser();

#endif
