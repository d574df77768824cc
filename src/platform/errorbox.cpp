#include "platform/errorbox.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "base/exception.h"
#include "base/text.h"
#include "platform/process.h"
#include "platform/system_text.h"

void ReportError(const std::string& operation, const std::string& message) {
  ShowErrorBox(ApplicationTitle(ModuleFileName(), kPathDelimiters),
               "Fejl - " + operation + "\r\n" + message);
}

void ReportCurrentException(const char* operation) noexcept {
  try {
    try {
      std::rethrow_exception(std::current_exception());
    } catch (const std::bad_alloc&) {
      ReportError(operation, "Out of memory");
    } catch (const Exception& e) {
      ReportError(operation, e.Message());
    } catch (const std::exception& e) {
      ReportError(operation, e.what());
    } catch (...) {
      ReportError(operation, "An unexpected failure");
    }
  } catch (...) {
    std::fputs("Fejl - ", stderr);
    std::fputs(operation, stderr);
    std::fputs(": the failure cannot be reported (out of memory)\n", stderr);
  }
}

namespace {

// Enough for the exception object, the report's texts and the error box's
// fallback line on standard error.
constexpr size_t kReportReserve = 64 * 1024;
char* report_reserve = nullptr;

// Throwing at once, rather than trying the allocation again, keeps the
// reserve for the report instead of the allocation that ran out.
void GiveBackTheReserve() {
  std::free(report_reserve);
  report_reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool KeepMemoryForTheReport() noexcept {
  // Not even a nothrow new: it throws inside, and with no memory at all the
  // throw itself would end the program.
  report_reserve = static_cast<char*>(std::malloc(kReportReserve));
  if (report_reserve == nullptr) return false;
  // cppcheck-suppress throwInNoexceptFunction ; the handler is installed here, not called
  std::set_new_handler(GiveBackTheReserve);
  return true;
}
