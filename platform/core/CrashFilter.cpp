/*
 * Turns a fatal signal into a report in a log file, a message on standard error and, when a
 * display and a box program were given, a closing box. InstallCrashFilter has to run first: it
 * copies the paths and texts into fixed global buffers, since a signal handler must not allocate,
 * and then registers CrashHandler. On a crash the handler reads the registers, turns the signal
 * into a code, looks up the module around the instruction and formats the lines into g_log. It
 * then puts the default action back, so the signal ends the process.
 */
#include "platform/core/CrashFilter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kadro::platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kPathRoom = 4096;

// Prepared at installation; only read by the handler.
char g_logPath[kPathRoom];
char g_boxProgram[kPathRoom];
char g_boxSwitch[64];
char g_version[160];
bool g_hasDisplay = false;
// Set on the first entry to the handler and not cleared again, so a second crash skips straight to
// the default action.
volatile sig_atomic_t g_handled = 0;
int g_log = -1;
// Has to hold the locals of the whole handler call chain: the buffers in FindFaultModule alone
// take 5380 bytes.
alignas(16) char g_altStack[64 * 1024];

struct CodeName {
  uint32_t code;
  const char* name;
};
constexpr CodeName kCodeNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};
// Base for signals without a table entry: SIGABRT, signal 6, is reported as E0000006.
constexpr uint32_t kOwnCodes = 0xE0000000;

// Cuts the text to room - 1 bytes and terminates it; room must be at least 1, or the subtraction
// wraps.
void CopyCapped(char* to, size_t room, const std::string& from) {
  const size_t n = from.size() < room - 1 ? from.size() : room - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a failed line is lost, the rest still goes out
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// Appends `value` as upper-case hex, zero-padded to `width` digits.
size_t PutHex(char* out, size_t room, uint64_t value, int width) {
  // Sixteen digits hold a full 64-bit value. They are collected lowest first and copied out in
  // reverse: 0x2B with width 4 gives B, 2, 0, 0 and comes out as 002B. The width is a minimum, so
  // longer values are not cut.
  char digits[16];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0 && count < 16);
  while (count < width && count < 16) digits[count++] = '0';
  size_t used = 0;
  while (count > 0 && used < room) out[used++] = digits[--count];
  return used;
}

// printf for the report: "%s", "%0<w>X" (unsigned) and "%0<w>lX" (unsigned long) only, into a
// buffer of 1024 bytes, then written as is.
void CrashLogPrintf(const char* format, ...) {
  char buffer[1024];
  size_t used = 0;
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p && used < sizeof buffer; ++p) {
    if (*p != '%') {
      buffer[used++] = *p;
      continue;
    }
    ++p;
    if (*p == 's') {
      // A null string prints as nothing, and text beyond the buffer is dropped.
      for (const char* s = va_arg(args, const char*); s && *s && used < sizeof buffer; ++s) buffer[used++] = *s;
      continue;
    }
    // In "%016lX" the leading 0 adds nothing, then 1 and 6 make 16.
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    uint64_t value;
    // The argument has to be read with the exact type the caller passed, so the l in the format
    // must match an unsigned long.
    if (*p == 'l') {
      value = va_arg(args, unsigned long);
      ++p;
    } else {
      value = va_arg(args, unsigned);
    }
    // An unknown conversion ends the formatting, because the type of its argument is not known;
    // what was collected so far is still written.
    if (*p != 'X') break;
    used += PutHex(buffer + used, sizeof buffer - used, value, width);
  }
  va_end(args);
  WriteAll(g_log, buffer, used);
}

// Leaves p on the first character that is not a hex digit, which lets the caller test the
// separator; false when there was no digit.
bool ParseHex(const char*& p, uintptr_t* value) {
  uintptr_t v = 0;
  bool any = false;
  for (;; ++p) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = (v << 4) | static_cast<uintptr_t>(d);
    any = true;
  }
  *value = v;
  return any;
}

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
bool ParseMapsLine(const char* line, uintptr_t* start, uintptr_t* end, const char** path) {
  const char* p = line;
  if (!ParseHex(p, start) || *p++ != '-' || !ParseHex(p, end)) return false;
  // What remains after the four fields is the path, spaces included, or an empty string for
  // anonymous memory. It points into the caller's line, so it is valid only until that buffer is
  // reused.
  for (int field = 0; field < 4; ++field) {  // perms, offset, dev, inode
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  *path = p;
  return true;
}

// Fields that are not filled stay zero. The 64-bit signal context has no ds and es, so the report
// shows 0000 for them.
struct CrashRegisters {
  uint64_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint64_t ip = 0, sp = 0, bp = 0, flags = 0;
  unsigned cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
};

CrashRegisters ReadRegisters(const void* context) {
  CrashRegisters r;
#if defined(__x86_64__)
  if (!context) return r;
  const auto* uc = static_cast<const ucontext_t*>(context);
  const greg_t* g = uc->uc_mcontext.gregs;
  r.ax = static_cast<uint64_t>(g[REG_RAX]);
  r.bx = static_cast<uint64_t>(g[REG_RBX]);
  r.cx = static_cast<uint64_t>(g[REG_RCX]);
  r.dx = static_cast<uint64_t>(g[REG_RDX]);
  r.si = static_cast<uint64_t>(g[REG_RSI]);
  r.di = static_cast<uint64_t>(g[REG_RDI]);
  r.ip = static_cast<uint64_t>(g[REG_RIP]);
  r.sp = static_cast<uint64_t>(g[REG_RSP]);
  r.bp = static_cast<uint64_t>(g[REG_RBP]);
  r.flags = static_cast<uint64_t>(g[REG_EFL]);
  // cs, gs, fs and (on kernels that save it) ss share one slot, 16 bits each.
  const auto segments = static_cast<uint64_t>(g[REG_CSGSFS]);
  // For example 0x002B000000000033 gives cs 0033, gs 0000, fs 0000 and ss 002B.
  r.cs = segments & 0xFFFF;
  r.gs = (segments >> 16) & 0xFFFF;
  r.fs = (segments >> 32) & 0xFFFF;
  r.ss = (segments >> 48) & 0xFFFF;
#else
  (void)context;
#endif
  return r;
}

void WriteCrashReport(const siginfo_t* info, const void* context) {
  // On other processors the registers are all zero, and the address below then comes from si_addr,
  // as it does after a jump to address zero.
  const CrashRegisters r = ReadRegisters(context);
  const uint32_t code = CrashCodeForSignal(info->si_signo, info->si_code);
  // The fault address of the report is where the program was, not the address it touched.
  const uintptr_t where = r.ip != 0 ? static_cast<uintptr_t>(r.ip) : reinterpret_cast<uintptr_t>(info->si_addr);
  char module[260];
  unsigned section = 0;
  uintptr_t offset = 0;
  FindFaultModule(where, module, sizeof module, &section, &offset);

  CrashLogPrintf("// =====================================================\r\n");
  CrashLogPrintf("// Exception Report \r\n");
  if (g_version[0] != '\0') CrashLogPrintf("Version: %s\r\n", g_version);
  CrashLogPrintf("Exception code: %08X %s\r\n", code, ExceptionCodeName(code));
  CrashLogPrintf("Fault address:  %016lX %02X:%016lX %s\r\n", static_cast<unsigned long>(where), section,
                 static_cast<unsigned long>(offset), module);
  CrashLogPrintf("\r\nRegisters:\r\n");
  CrashLogPrintf("RAX:%016lX\r\nRBX:%016lX\r\nRCX:%016lX\r\nRDX:%016lX\r\nRSI:%016lX\r\nRDI:%016lX\r\n", r.ax, r.bx,
                 r.cx, r.dx, r.si, r.di);
  CrashLogPrintf("CS:RIP:%04X:%016lX\r\n", r.cs, r.ip);
  CrashLogPrintf("SS:RSP:%04X:%016lX  RBP:%016lX\r\n", r.ss, r.sp, r.bp);
  CrashLogPrintf("DS:%04X  ES:%04X  FS:%04X  GS:%04X\r\n", r.ds, r.es, r.fs, r.gs);
  CrashLogPrintf("Flags:%016lX\r\n", r.flags);
  CrashLogPrintf("\r\n");
}

// The closing box comes from a fresh program: the crashed one may hold the toolkit's locks.
void ShowClosingBox() {
  if (!g_hasDisplay || g_boxProgram[0] == '\0') return;
  const pid_t child = ::fork();
  // If execve fails the child must leave by _exit, so that it does not run the exit handlers or
  // flush the stdio buffers copied from the crashed process.
  if (child == 0) {
    char* const argv[] = {g_boxProgram, g_boxSwitch, nullptr};
    ::execve(g_boxProgram, argv, environ);
    ::_exit(127);
  }
  if (child > 0) {
    // The crashed process stays until the box is closed; a wait interrupted by another signal is
    // taken up again.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void CrashHandler(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  // A different fatal signal raised while reporting is not blocked and enters here again; the flag
  // keeps it from starting a second report inside the first.
  if (!g_handled) {
    g_handled = 1;
    // O_APPEND keeps earlier reports, O_SYNC waits for each write to reach the file's storage, and
    // O_NOFOLLOW makes the open fail when the name is a symbolic link.
    g_log = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (g_log >= 0) {
      WriteCrashReport(info, context);
      ::close(g_log);
      g_log = -1;
    }
    WriteAll(2, kCrashMessageCaption, std::strlen(kCrashMessageCaption));
    WriteAll(2, ": ", 2);
    WriteAll(2, kCrashMessageText, std::strlen(kCrashMessageText));
    WriteAll(2, "\n", 1);
    ShowClosingBox();
  }
  // The default action ends the process the system's way (core file, exit status): the signal
  // comes again as soon as the handler returns, from the faulting instruction or from raise.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // A code of zero or less means the signal was sent by a process, so no faulting instruction
  // would bring it back. The raised signal stays pending while the handler runs and arrives on
  // return.
  if (info->si_code <= 0 || signal == SIGABRT) ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void InstallCrashFilter(const std::string& tempFolder, const std::string& boxProgram, const std::string& boxSwitch,
                        const std::string& version) {
  // "/tmp" and "/tmp/" both give "/tmp/UAELog.txt"; an empty folder leaves a name relative to the
  // working folder at the time of the crash.
  std::string path = tempFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "UAELog.txt";
  CopyCapped(g_logPath, sizeof g_logPath, path);
  CopyCapped(g_boxProgram, sizeof g_boxProgram, boxProgram);
  CopyCapped(g_boxSwitch, sizeof g_boxSwitch, boxSwitch);
  CopyCapped(g_version, sizeof g_version, version);
  // Read here so that the handler needs no getenv; a variable that is set but empty counts as no
  // display.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  g_hasDisplay = (display && *display) || (wayland && *wayland);

  // After a stack overflow the normal stack has no room for a handler. The alternate stack is
  // registered for the calling thread only.
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = CrashHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // What was installed before is not kept: after the report the default action decides.
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

bool CrashReportWritten() { return g_handled != 0; }

uint32_t CrashCodeForSignal(int signal, int signalCode) {
  switch (signal) {
    case SIGSEGV:
      return 0xC0000005;
    case SIGBUS:
      return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
      return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
      // A code not listed, such as 0 from kill, falls through to the own range: E0000008 for
      // SIGFPE.
      switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        default: break;
      }
      break;
    case SIGTRAP:
      return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    default:
      break;
  }
  return kOwnCodes + static_cast<uint32_t>(signal);
}

const char* ExceptionCodeName(uint32_t code) {
  for (const auto& entry : kCodeNames)
    if (entry.code == code) return entry.name;
  // Takes signal numbers 1 to 64; the bare base is not a signal.
  if (code > kOwnCodes && code < kOwnCodes + 65) {
    // glibc's table of descriptions: a plain lookup, safe in a handler.
    const char* text = sigdescr_np(static_cast<int>(code - kOwnCodes));
    return text ? text : "";
  }
  return "";
}

void FindFaultModule(uintptr_t address, char* name, size_t nameSize, unsigned* section, uintptr_t* offset) {
  *section = 0;
  *offset = 0;
  // The results are cleared first, so every early return already means that no module was found.
  if (nameSize > 0) name[0] = '\0';
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;

  char chunk[4096];
  char line[1024];
  size_t lineLength = 0;
  char previousPath[260] = "";
  unsigned mappingNumber = 0;
  bool done = false;
  auto handleLine = [&] {
    line[lineLength] = '\0';
    lineLength = 0;
    uintptr_t start = 0, end = 0;
    const char* path = nullptr;
    if (!ParseMapsLine(line, &start, &end, &path)) return;
    // A file's mappings follow one another; their number within the file is the section.
    if (std::strncmp(path, previousPath, sizeof previousPath - 1) == 0 && path[0] != '\0') {
      ++mappingNumber;
    } else {
      // Another path, or none, starts the count afresh.
      mappingNumber = 1;
      size_t n = 0;
      for (; path[n] && n < sizeof previousPath - 1; ++n) previousPath[n] = path[n];
      previousPath[n] = '\0';
    }
    // The end address is exclusive. If a file's second mapping starts at 0x5000, address 0x5234
    // gives section 2 and offset 0x234, counted from the mapping and not from the start of the
    // file.
    if (address < start || address >= end) return;
    done = true;
    // Anonymous memory, the stack and the heap belong to no module.
    if (path[0] != '/') return;
    *section = mappingNumber;
    *offset = address - start;
    size_t n = 0;
    for (; path[n] && n + 1 < nameSize; ++n) name[n] = path[n];
    if (nameSize > 0) name[n] = '\0';
  };
  while (!done) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got && !done; ++i) {
      if (chunk[i] == '\n') {
        handleLine();
      } else if (lineLength < sizeof line - 1) {
        // Lines may span two reads, so they are gathered here; characters past 1023 are dropped up
        // to the line's end.
        line[lineLength++] = chunk[i];
      }
    }
  }
  // Handles a last line that has no newline.
  if (!done && lineLength > 0) handleLine();
  ::close(fd);
}

}  // namespace kadro::platform
