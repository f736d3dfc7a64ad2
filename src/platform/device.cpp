/*
 * Keeps the language, cursor and quit state, and passes web addresses to the desktop. Cursor
 * changes, accepted addresses and the first quit request are written to the trace, while refused
 * addresses and failed launches go to the log. The cursor and quit calls only record the state
 * here and do not act on a window.
 */
#include "platform/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/trace.h"

extern char** environ;

namespace eng {

Language Device::language() const {
  if (languageCode_ == "pt") return Language::Portuguese;
  if (languageCode_ == "es") return Language::Spanish;
  if (languageCode_ == "en") return Language::English;
  return Language::Other;
}

// Takes the leading letters in lower case: "pt_BR.UTF-8" stops at the underscore and gives "pt".
void Device::SetLanguage(std::string_view codeOrLocale) {
  std::string code;
  for (char c : codeOrLocale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "C.UTF-8" reduces to "c", the plain locale that names no language, so it counts as English.
  if (code.empty() || code == "c" || code == "posix") code = "en";
  // Three-letter codes such as "fil" stay whole; a longer word is cut, so "english" becomes "en".
  if (code.size() > 3) code = code.substr(0, 2);
  languageCode_ = code;
}

std::string Device::LanguageFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable that is set but empty is passed over like an unset one.
    if (v && *v) return v;
  }
  return "en";
}

void Device::SetCursor(bool visible, bool locked) {
  if (visible == cursorVisible_ && locked == cursorLocked_) return;
  cursorVisible_ = visible;
  cursorLocked_ = locked;
  trace_.Begin("cursor").Bool("visible", visible).Bool("locked", locked).End();
}

bool Device::IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
  return true;
}

bool Device::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    log_.Info("refused to open \"" + std::string(url) + "\": only http and https addresses open");
    return false;
  }
  trace_.Begin("url").Str("address", url).End();
  // The address is already in the trace, and a run that opens nothing still reports success.
  if (!opensUrls_) return true;
  // Handed to the opener as one argument, never through a shell.
  std::string arg(url);
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log_.Info("could not start xdg-open to open " + arg);
    return false;
  }
  // Reaped off the frame's thread as soon as it exits (the opener hands the
  // address to the browser and returns), so no finished opener lingers.
  std::thread([pid] {
    int status;
    // A signal can interrupt the wait, which is then repeated; any other failure ends the thread.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void Device::Quit() {
  if (quit_) return;
  quit_ = true;
  trace_.Begin("quit").End();
}

}  // namespace eng
