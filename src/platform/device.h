// Device facts: the system language, the display's pixel density, the pointer
// cursor, opening web addresses, quitting.
#pragma once

#include <string>
#include <string_view>

namespace eng {

class Log;
class Trace;

enum class Language { English, Portuguese, Spanish, Other };

class Device {
 public:
  Device(Log& log, Trace& trace) : log_(log), trace_(trace) {}

  // The two-letter code ("en", "pt", "es", "fr", ...) of the system language.
  const std::string& languageCode() const { return languageCode_; }
  Language language() const;
  // Sets the language from a code or a locale name ("pt_BR.UTF-8").
  void SetLanguage(std::string_view codeOrLocale);
  // Reads LC_ALL, LC_MESSAGES, then LANG (English when none is set).
  static std::string LanguageFromEnvironment();

  // The display's physical density in screen pixels per inch; 0 when the
  // platform does not tell it (headless runs, some drivers).
  float pixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(float ppi) { pixelsPerInch_ = ppi > 0 && ppi < 10000 ? ppi : 0; }

  // The pointer as the game wants it: shown and free for a panel's buttons,
  // or hidden and held (relative motion) while the mouse looks around. The
  // window applies it, and frees the pointer on its own while it has no
  // focus, until a click into the view.
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorLocked() const { return cursorLocked_; }
  void SetCursor(bool visible, bool locked);

  // The aim at the view's centre this frame: whether the player aims at all
  // (looking around, no panel open), and whether a press of "Interact" would
  // use what lies there. The window draws its aim mark from it.
  bool aiming() const { return aiming_; }
  bool aimOverUsable() const { return aimOverUsable_; }
  void SetAim(bool aiming, bool overUsable) {
    aiming_ = aiming;
    aimOverUsable_ = aiming && overUsable;
  }

  // Opens an http or https address in the desktop's browser. Any other
  // address is refused and logged. Headless runs only trace it.
  bool OpenURL(std::string_view url);
  void SetOpensUrls(bool open) { opensUrls_ = open; }
  static bool IsWebAddress(std::string_view url);

  void Quit();
  bool quitRequested() const { return quit_; }

 private:
  Log& log_;
  Trace& trace_;
  std::string languageCode_ = "en";
  float pixelsPerInch_ = 0;
  bool cursorVisible_ = true;
  bool cursorLocked_ = false;
  bool aiming_ = false;
  bool aimOverUsable_ = false;
  bool opensUrls_ = false;
  bool quit_ = false;
};

}  // namespace eng
