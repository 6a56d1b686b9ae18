// Preloaded into the console tool (LD_PRELOAD) by fail-every-call.py: counts
// the calls of each function below that the program makes from main on, in
// every thread, and makes one of them fail as a failing disk, a full one or
// a lack of memory would.
//   VANTREL_FAULT=NAME:N:ERROR  the N-th call of NAME fails with errno ERROR
//                               (a number), or with ERROR "kill" the process
//                               is killed by SIGKILL at that call
//   VANTREL_FAULT_COUNTS=PATH   at the exit, one line "NAME COUNT" per function
//                               called, written into PATH
//   VANTREL_FAULT_MADE=PATH     once the fault is made, the descriptor it hit
//                               is written into PATH: that of a write, flush
//                               or close, -1 for the other calls
// A failing call does nothing, as a call refused at its start; a failing
// close or fclose releases the descriptor all the same, as the system does.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Every function that can fail, in the order of the counts' lines.
// clang-format off
#define FAILING_CALLS(X)                                                                                               \
  X(open) X(open64) X(openat) X(openat64) X(read) X(write) X(close) X(fsync) X(fdatasync) X(ftruncate)                 \
  X(ftruncate64) X(posix_fallocate) X(posix_fallocate64) X(fallocate) X(rename) X(renameat) X(renameat2) X(link)       \
  X(linkat) X(unlink) X(unlinkat) X(stat) X(stat64) X(lstat) X(lstat64) X(fstat) X(fstat64) X(fstatat) X(fstatat64)   \
  X(lseek) X(lseek64) X(fchmod) X(fchown) X(readlink) X(access) X(fcntl) X(poll) X(flock) X(pipe) X(dup) X(dup2)       \
  X(fopen) X(fopen64) X(fwrite) X(fputs) X(fflush) X(fclose)                                                           \
  X(malloc) X(calloc) X(realloc) X(aligned_alloc) X(posix_memalign) X(pthread_create)
// clang-format on

#define AS_ENUM(name) Call_##name,
enum { FAILING_CALLS(AS_ENUM) CallCount };

#define AS_NAME(name) #name,
static const char* const CallNames[] = {FAILING_CALLS(AS_NAME)};

static atomic_ulong Counts[CallCount];
static atomic_int Counting;  // from main on
static int FailingCall = -1;
static unsigned long FailingNumber;
static int FailingError;  // 0: killed instead
static const char* CountsPath;
static const char* MadePath;

// The glibc allocator's own entry points, which need no lookup.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

static void TellMade(int descriptor) {
  if (!MadePath) return;
  const int file = (int)syscall(SYS_openat, AT_FDCWD, MadePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  char line[32];
  const int length = snprintf(line, sizeof line, "%d\n", descriptor);
  if (length > 0) syscall(SYS_write, file, line, (size_t)length);
  syscall(SYS_close, file);
}

// True when this call, on descriptor (or -1), is the one to fail; errno is
// then set.
static int FailsOn(int call, int descriptor) {
  if (!atomic_load_explicit(&Counting, memory_order_relaxed)) return 0;
  const unsigned long number = atomic_fetch_add(&Counts[call], 1) + 1;
  if (call != FailingCall || number != FailingNumber) return 0;
  TellMade(descriptor);
  if (FailingError == 0) kill(getpid(), SIGKILL);
  errno = FailingError;
  return 1;
}

static int Fails(int call) { return FailsOn(call, -1); }

// Each wrapper fails or hands on to the next definition. The lookups are made
// before main, so that they count no allocation.
#define AS_POINTER(name) static __typeof__(&name) Real_##name;
FAILING_CALLS(AS_POINTER)
#define NEXT(name) Real_##name

// dlsym's object pointer, stored into a function pointer as POSIX has it.
#define LOOK_UP_INTO(pointer, name) (*(void**)&(pointer) = dlsym(RTLD_NEXT, name))

static void WriteCounts(void) {
  if (!CountsPath) return;
  atomic_store(&Counting, 0);
  const int file = (int)syscall(SYS_openat, AT_FDCWD, CountsPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  for (int call = 0; call < CallCount; ++call) {
    const unsigned long count = atomic_load(&Counts[call]);
    if (count == 0) continue;
    char line[64];
    const int length = snprintf(line, sizeof line, "%s %lu\n", CallNames[call], count);
    if (length > 0) syscall(SYS_write, file, line, (size_t)length);
  }
  syscall(SYS_close, file);
}

static int (*RealMain)(int, char**, char**);
static int CountingMain(int argc, char** argv, char** environment) {
  atomic_store(&Counting, 1);
  return RealMain(argc, argv, environment);
}

__attribute__((constructor)) static void ReadFault(void) {
#define LOOK_UP(name) LOOK_UP_INTO(Real_##name, #name);
  FAILING_CALLS(LOOK_UP)
  CountsPath = getenv("VANTREL_FAULT_COUNTS");
  MadePath = getenv("VANTREL_FAULT_MADE");
  const char* fault = getenv("VANTREL_FAULT");
  if (!fault) return;
  const char* number = strchr(fault, ':');
  const char* error = number ? strchr(number + 1, ':') : NULL;
  if (!error) abort();
  for (int call = 0; call < CallCount; ++call)
    if (strlen(CallNames[call]) == (size_t)(number - fault) && strncmp(CallNames[call], fault, number - fault) == 0)
      FailingCall = call;
  if (FailingCall < 0) abort();
  FailingNumber = strtoul(number + 1, NULL, 10);
  FailingError = strcmp(error + 1, "kill") == 0 ? 0 : atoi(error + 1);
}

// Counting starts with main, so that the C++ runtime's own start is left
// alone, and the counts are written after the last destructor has run.
typedef int TStartMain(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void), void (*fini)(void),
                       void (*rtldFini)(void), void* stackEnd);
TStartMain __libc_start_main;
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtldFini)(void), void* stackEnd) {
  TStartMain* next;
  if (!LOOK_UP_INTO(next, "__libc_start_main")) abort();
  RealMain = main;
  atexit(WriteCounts);
  return next(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

// Fails the call with result, or hands it on.
#define FAIL_WITH(name, result, ...) FAIL_ON_WITH(name, -1, result, __VA_ARGS__)
#define FAIL_ON_WITH(name, descriptor, result, ...)      \
  do {                                                   \
    if (FailsOn(Call_##name, descriptor)) return result; \
    return NEXT(name)(__VA_ARGS__);                      \
  } while (0)

static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// The mode follows the flags only where they create a file.
#define FAIL_OPEN(name, flags, ...)                \
  do {                                             \
    va_list arguments;                             \
    va_start(arguments, flags);                    \
    const mode_t mode = ModeOf(flags, arguments);  \
    va_end(arguments);                             \
    FAIL_WITH(name, -1, __VA_ARGS__, flags, mode); \
  } while (0)

int open(const char* path, int flags, ...) { FAIL_OPEN(open, flags, path); }
int open64(const char* path, int flags, ...) { FAIL_OPEN(open64, flags, path); }
int openat(int folder, const char* path, int flags, ...) { FAIL_OPEN(openat, flags, folder, path); }
int openat64(int folder, const char* path, int flags, ...) { FAIL_OPEN(openat64, flags, folder, path); }
ssize_t read(int file, void* buffer, size_t size) { FAIL_WITH(read, -1, file, buffer, size); }
ssize_t write(int file, const void* bytes, size_t size) { FAIL_ON_WITH(write, file, -1, file, bytes, size); }
int close(int file) {
  const int failing = FailsOn(Call_close, file);
  const int error = errno;
  const int closed = NEXT(close)(file);
  if (!failing) return closed;
  errno = error;
  return -1;
}
int fsync(int file) { FAIL_ON_WITH(fsync, file, -1, file); }
int fdatasync(int file) { FAIL_ON_WITH(fdatasync, file, -1, file); }
int ftruncate(int file, off_t size) { FAIL_WITH(ftruncate, -1, file, size); }
int ftruncate64(int file, off64_t size) { FAIL_WITH(ftruncate64, -1, file, size); }
int posix_fallocate(int file, off_t offset, off_t size) {
  if (Fails(Call_posix_fallocate)) return errno;
  return NEXT(posix_fallocate)(file, offset, size);
}
int posix_fallocate64(int file, off64_t offset, off64_t size) {
  if (Fails(Call_posix_fallocate64)) return errno;
  return NEXT(posix_fallocate64)(file, offset, size);
}
int fallocate(int file, int mode, off_t offset, off_t size) { FAIL_WITH(fallocate, -1, file, mode, offset, size); }
int rename(const char* from, const char* to) { FAIL_WITH(rename, -1, from, to); }
int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  FAIL_WITH(renameat, -1, fromFolder, from, toFolder, to);
}
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  FAIL_WITH(renameat2, -1, fromFolder, from, toFolder, to, flags);
}
int link(const char* from, const char* to) { FAIL_WITH(link, -1, from, to); }
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  FAIL_WITH(linkat, -1, fromFolder, from, toFolder, to, flags);
}
int unlink(const char* path) { FAIL_WITH(unlink, -1, path); }
int unlinkat(int folder, const char* path, int flags) { FAIL_WITH(unlinkat, -1, folder, path, flags); }
int stat(const char* path, struct stat* status) { FAIL_WITH(stat, -1, path, status); }
int stat64(const char* path, struct stat64* status) { FAIL_WITH(stat64, -1, path, status); }
int lstat(const char* path, struct stat* status) { FAIL_WITH(lstat, -1, path, status); }
int lstat64(const char* path, struct stat64* status) { FAIL_WITH(lstat64, -1, path, status); }
int fstat(int file, struct stat* status) { FAIL_WITH(fstat, -1, file, status); }
int fstat64(int file, struct stat64* status) { FAIL_WITH(fstat64, -1, file, status); }
int fstatat(int folder, const char* path, struct stat* status, int flags) {
  FAIL_WITH(fstatat, -1, folder, path, status, flags);
}
int fstatat64(int folder, const char* path, struct stat64* status, int flags) {
  FAIL_WITH(fstatat64, -1, folder, path, status, flags);
}
off_t lseek(int file, off_t offset, int whence) { FAIL_WITH(lseek, -1, file, offset, whence); }
off64_t lseek64(int file, off64_t offset, int whence) { FAIL_WITH(lseek64, -1, file, offset, whence); }
int fchmod(int file, mode_t mode) { FAIL_WITH(fchmod, -1, file, mode); }
int fchown(int file, uid_t owner, gid_t group) { FAIL_WITH(fchown, -1, file, owner, group); }
ssize_t readlink(const char* path, char* buffer, size_t size) { FAIL_WITH(readlink, -1, path, buffer, size); }
int access(const char* path, int mode) { FAIL_WITH(access, -1, path, mode); }
int fcntl(int file, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  FAIL_WITH(fcntl, -1, file, command, argument);
}
int poll(struct pollfd* files, nfds_t count, int timeout) { FAIL_WITH(poll, -1, files, count, timeout); }
int flock(int file, int operation) { FAIL_WITH(flock, -1, file, operation); }
int pipe(int files[2]) { FAIL_WITH(pipe, -1, files); }
int dup(int file) { FAIL_WITH(dup, -1, file); }
int dup2(int file, int to) { FAIL_WITH(dup2, -1, file, to); }
FILE* fopen(const char* path, const char* mode) { FAIL_WITH(fopen, NULL, path, mode); }
FILE* fopen64(const char* path, const char* mode) { FAIL_WITH(fopen64, NULL, path, mode); }
size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream) {
  FAIL_ON_WITH(fwrite, fileno(stream), 0, bytes, size, count, stream);
}
int fputs(const char* text, FILE* stream) { FAIL_ON_WITH(fputs, fileno(stream), EOF, text, stream); }
int fflush(FILE* stream) { FAIL_ON_WITH(fflush, stream ? fileno(stream) : -1, EOF, stream); }
int fclose(FILE* stream) {
  const int failing = FailsOn(Call_fclose, fileno(stream));
  const int error = errno;
  const int closed = NEXT(fclose)(stream);
  if (!failing) return closed;
  errno = error;
  return EOF;
}

void* malloc(size_t size) {
  if (Fails(Call_malloc)) return NULL;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (Fails(Call_calloc)) return NULL;
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  if (Fails(Call_realloc)) return NULL;
  return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  if (Fails(Call_aligned_alloc)) return NULL;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, size_t alignment, size_t size) {
  if (Fails(Call_posix_memalign)) return ENOMEM;
  void* memory = __libc_memalign(alignment, size);
  if (!memory) return ENOMEM;
  *pointer = memory;
  return 0;
}
// A thread the system cannot start fails as memory does (EAGAIN).
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  if (Fails(Call_pthread_create)) return errno;
  return NEXT(pthread_create)(thread, attributes, start, argument);
}
