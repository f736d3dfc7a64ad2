// One language at a time: under Portuguese or Spanish every text the player reads in the
// shipped scenes (menu buttons, tips, pause menu, lives-screen quotes, win text, "Close")
// is in that language, under any other language in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "flow/game_controll.h"
#include "flow/main_menu_manager_script.h"
#include "shipped_game.h"
#include "platform/ui.h"

namespace {

struct LanguageCase {
  const char* code;
  eng::Language language;
  const char* play;   // the menu's play button
  const char* close;  // the note reader's close button
  const char* torch;  // the settings' torch option
};

const LanguageCase kLanguages[] = {
    {"en", eng::Language::English, "PLAY", "Close", "TORCH AT START"},
    {"pt_BR.UTF-8", eng::Language::Portuguese, "JOGAR", "Fechar", "LANTERNA AO COMEÇAR"},
    {"es", eng::Language::Spanish, "JUGAR", "Cerrar", "LINTERNA AL EMPEZAR"},
    {"fr", eng::Language::Other, "PLAY", "Close", "TORCH AT START"},
};

// Texts that are names or signs and read the same in every language.
bool Untranslated(const std::string& s) {
  static const std::vector<std::string> names = {"THE WARD", "II"};
  if (std::find(names.begin(), names.end(), s) != names.end()) return true;
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c); });
}

void PrintTo(const LanguageCase& k, std::ostream* os) { *os << k.code; }

class Languages : public ::testing::TestWithParam<LanguageCase>, protected shipped::Game {
 protected:
  Languages() : shipped::Game(GetParam().code) {}
  eng::Scene& Show(int index) {
    Load(index);
    engine.Frame(shipped::kDt);
    return *engine.scene();
  }
  eng::Label* LabelOf(const char* id) { return Get<eng::Label>(id); }
  // Every designer text with words has its Portuguese and Spanish wording, and the label
  // shows the one of the language.
  void CheckLabels(eng::Scene& scene) {
    const eng::Language lang = GetParam().language;
    for (eng::Component* c : scene.components()) {
      auto* l = dynamic_cast<eng::Label*>(c);
      if (!l) continue;
      const std::string& en = l->designText(eng::Language::English);
      const std::string where = scene.name() + " " + l->gameObject().traceName() + " \"" + en + "\"";
      if (!Untranslated(en)) {
        EXPECT_FALSE(l->portugueseText().empty()) << where;
        EXPECT_FALSE(l->spanishText().empty()) << where;
      }
      // Labels the game fills in itself (messages, counts, descriptions) start empty.
      if (!en.empty()) EXPECT_EQ(l->text(), l->designText(lang)) << where;
    }
  }
};

TEST_P(Languages, MenuShowsOneLanguage) {
  const LanguageCase& k = GetParam();
  ASSERT_EQ(engine.device().language(), k.language);
  CheckLabels(Show(1));
  EXPECT_EQ(LabelOf("playButtonLabel")->text(), k.play);
  EXPECT_EQ(LabelOf("flashButtonLabel")->text(), k.torch);
  // No word beside the torch option that names nothing it changes.
  EXPECT_EQ(engine.scene()->FindById("quality"), nullptr);
}

TEST_P(Languages, ChaptersShowOneLanguage) {
  const LanguageCase& k = GetParam();
  for (int index : {2, 3}) {
    eng::Scene& scene = Show(index);
    CheckLabels(scene);
    EXPECT_EQ(LabelOf("note_close_label")->text(), k.close) << scene.name();
    // The lives screen's quote comes from the list of the language.
    auto* gc = scene.FindById("gc")->GetComponent<GameControll>();
    const std::vector<std::string>& quotes = k.language == eng::Language::Portuguese ? gc->quotes_pt
                                             : k.language == eng::Language::Spanish  ? gc->quotes_es
                                                                                     : gc->quotes;
    ASSERT_EQ(quotes.size(), gc->quotes.size()) << scene.name();
    const std::string& quote = LabelOf("quote")->text();
    EXPECT_NE(std::find(quotes.begin(), quotes.end(), quote), quotes.end()) << scene.name() << ": " << quote;
  }
}

TEST_P(Languages, EveryShippedSceneShowsOneLanguage) {
  for (const eng::BuildEntry& entry : engine.scenes().buildList()) {
    ASSERT_TRUE(engine.scenes().LoadNow(entry)) << entry.file;
    CheckLabels(*engine.scene());
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Languages, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code).substr(0, 2); });

// The system language from the environment, as a player's desktop sets it: a Spanish LANG
// alone gives a Spanish menu; LC_ALL and LC_MESSAGES come first.
TEST(SystemLanguage, FromTheEnvironment) {
  struct Case {
    const char *all, *messages, *lang;
    const char* play;
  } cases[] = {{nullptr, nullptr, "es_ES.UTF-8", "JUGAR"}, {nullptr, "pt_BR.UTF-8", "es_ES.UTF-8", "JOGAR"},
               {"es_MX.UTF-8", "pt_PT", "en_GB", "JUGAR"}, {nullptr, nullptr, nullptr, "PLAY"},
               {nullptr, nullptr, "fr_FR.UTF-8", "PLAY"}};
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  for (const Case& k : cases) {
    const char* values[] = {k.all, k.messages, k.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(vars[i], values[i], 1);
      else unsetenv(vars[i]);
    }
    shipped::Game g("");  // no --lang: the environment's
    g.Load(1);
    EXPECT_EQ(g.Get<eng::Label>("playButtonLabel")->text(), k.play) << (k.lang ? k.lang : "(no LANG)");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(vars[i], saved[i].c_str(), 1);
    else unsetenv(vars[i]);
  }
}

// A text set while the game runs shows whatever the language; the designer's other
// wordings stay as they were.
TEST(LabelText, SetWhileRunningShowsInEveryLanguage) {
  for (const char* code : {"en", "pt", "es"}) {
    shipped::Game g(code);
    g.Load(1);
    auto* l = g.Get<eng::Label>("playButtonLabel");
    l->SetText("7");
    EXPECT_EQ(l->text(), "7") << code;
    l->SetEnglishText("GO");
    EXPECT_EQ(l->text(), "GO") << code;
    EXPECT_EQ(l->portugueseText(), "JOGAR") << code;
  }
}

}  // namespace
