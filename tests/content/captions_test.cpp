// Captions in a shipped chapter: with the option on, a door opening nearby is captioned with
// the side it is on, in the player's language, on the trace too; a far door and the option
// off caption nothing; the chase music is captioned as it rises; captions fade after a while.
// The option is a toggle of its own in the menu and the pause menu. Events with no sound of
// their own are captioned the same way, by the operation and by the call from below the flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/caption_sink.h"
#include "common/script_calls.h"
#include "flow/captions.h"
#include "flow/pref_toggle.h"
#include "platform/audio.h"
#include "shipped_game.h"
#include "platform/ui.h"
#include "world/doors/door.h"

namespace {

using shipped::kDt;

// The hospital past its lives screen, its caption lines collected from the trace.
struct Hospital : shipped::Game {
  explicit Hospital(int captions, const char* language = "en") : shipped::Game(language) {
    if (captions >= 0) engine.prefs().SetInt("Captions", captions);
    engine.trace().SetSink([this](const std::string& line) {
      if (line.find("\"caption\"") != std::string::npos) traced.push_back(line);
    });
    Load(2);
    Seconds(3.5f);
  }
  void Stand(eng::Vec3 at, float yaw) {
    engine.scene()->FindById("player")->transform().SetPositionAndRotation(at, eng::Quat::Euler({0, yaw, 0}));
    engine.Frame(kDt);
  }
  void Open(const char* door) {
    engine.scene()->FindById(door)->GetComponent<Door>()->InteractDoor(0);
    engine.Frame(kDt);
  }
  std::string Text() { return engine.scene()->FindById("captions_text")->GetComponent<eng::Label>()->text(); }
  bool PanelShown() { return engine.scene()->FindById("captions_panel")->activeInHierarchy(); }
  std::vector<std::string> traced;
};

TEST(Captions, ADoorOpeningNearbyIsCaptionedWithItsSide) {
  struct Case {
    float yaw;
    const char* door;
    const char* shown;
    const char* side;
  } cases[] = {
      {90, "door_n1", "◀ A door opens", "left"},  {90, "door_s1", "A door opens ▶", "right"},
      {0, "door_n1", "▲ A door opens", "ahead"},  {0, "door_s1", "▼ A door opens", "behind"},
  };
  for (const Case& k : cases) {
    Hospital h(1);
    h.Stand({-10, 0.91f, 0}, k.yaw);
    h.Open(k.door);
    EXPECT_EQ(h.Text(), k.shown) << k.door << " " << k.yaw;
    EXPECT_TRUE(h.PanelShown());
    ASSERT_EQ(h.traced.size(), 1u) << k.door;
    EXPECT_NE(h.traced[0].find(std::string(R"("side":")") + k.side + "\""), std::string::npos) << h.traced[0];
    h.Seconds(4);
    EXPECT_EQ(h.Text(), "") << "a caption fades";
    EXPECT_FALSE(h.PanelShown());
  }
}

// The side is taken on the ground plane: looking down or up does not turn ahead into behind.
TEST(Captions, TheSideIgnoresTheCamerasPitch) {
  shipped::Game g;
  g.Load(0);
  eng::GameObject* cam = g.engine.scene()->CreateObject("cam");
  struct Case {
    float pitch, yaw;
    eng::Vec3 at;
    const char* side;
  } cases[] = {{80, 0, {0, 0, 5}, "ahead"},   {-80, 0, {0, 0, 5}, "ahead"}, {80, 0, {0, 0, -5}, "behind"},
               {0, 0, {5, 0, 1}, "right"},    {0, 90, {0, 0, 5}, "left"},   {60, 180, {0, 0, -5}, "ahead"},
               {-60, 0, {0, -1.6f, 0.5f}, "ahead"}};  // looking up at a sound by the feet
  for (const Case& k : cases) {
    cam->transform().SetEulerAngles({k.pitch, k.yaw, 0});
    EXPECT_STREQ(Captions::Side(cam->transform(), k.at), k.side) << k.pitch << " " << k.yaw;
  }
}

TEST(Captions, NothingWhenOffOrFarAndTheLanguageOfThePlayer) {
  Hospital off(0);
  off.Stand({-10, 0.91f, 0}, 90);
  off.Open("door_n1");
  EXPECT_EQ(off.Text(), "");
  EXPECT_TRUE(off.traced.empty());
  // A first launch (nothing stored) has them on: a player who cannot hear is warned from the start.
  Hospital first(-1);
  first.Stand({-10, 0.91f, 0}, 90);
  first.Open("door_n1");
  EXPECT_EQ(first.Text(), "◀ A door opens");
  Hospital far(1);
  far.Stand({-10, 0.91f, 0}, 90);
  far.Open("door_n3");  // 20 m down the corridor
  EXPECT_EQ(far.Text(), "");
  Hospital pt(1, "pt");
  pt.Stand({-10, 0.91f, 0}, 90);
  pt.Open("door_n1");
  EXPECT_EQ(pt.Text(), "◀ Uma porta se abre");
}

TEST(Captions, TheChaseMusicIsCaptionedAsItRises) {
  Hospital h(1);
  auto* music = h.engine.scene()->FindById("chase_music")->GetComponent<eng::AudioSource>();
  ASSERT_TRUE(music->isPlaying());
  EXPECT_EQ(h.Text(), "") << "silent at volume 0";
  music->volume = 0.3f;
  h.engine.Frame(kDt);
  EXPECT_EQ(h.Text(), "It is chasing you");
  h.engine.Frame(kDt);
  EXPECT_EQ(h.traced.size(), 1u) << "once per rise";
}

TEST(Captions, TheOptionTogglesInThePauseMenuAndTheMenu) {
  Hospital h(-1);
  h.engine.scene()->FindById("pause_panel")->SetActive(true);
  auto* toggle = h.engine.scene()->FindById("btn_captions")->GetComponent<PrefToggle>();
  // Nothing stored: shown on, as they are.
  EXPECT_TRUE(h.engine.scene()->FindById("captions_on")->activeSelf());
  toggle->Toggle();
  EXPECT_EQ(h.engine.prefs().GetInt("Captions"), 0);
  EXPECT_TRUE(h.engine.scene()->FindById("captions_off")->activeSelf());
  toggle->Toggle();
  EXPECT_EQ(h.engine.prefs().GetInt("Captions"), 1);
  EXPECT_TRUE(h.engine.scene()->FindById("captions_on")->activeSelf());
  EXPECT_FALSE(h.engine.scene()->FindById("captions_off")->activeSelf());
  // The menu's settings show what the pause menu stored.
  ASSERT_TRUE(h.engine.scenes().LoadNow(*h.engine.scenes().FindByIndex(1)));
  h.engine.Frame(kDt);
  h.engine.scene()->FindById("settingsPanelBody")->SetActive(true);
  EXPECT_TRUE(h.engine.scene()->FindById("captionsOn")->activeSelf());
  EXPECT_FALSE(h.engine.scene()->FindById("captionsOff")->activeSelf());
  h.engine.scene()->FindById("captionsButton")->GetComponent<PrefToggle>()->Toggle();
  EXPECT_EQ(h.engine.prefs().GetInt("Captions"), 0);
}

// A threat's steps repeat every half second while it walks: captioned again only every few
// seconds, only within their caption distance, and with the close text once it is near (at once,
// the far line giving way); the stalker is off (no stalker) so only these steps sound.
TEST(Captions, RepeatingStepsAreRenewedEveryFewSecondsOnlyWithinReachAndReadCloseWhenNear) {
  struct Case {
    const char* language;
    float far, near;     // metres ahead of the listener: the first 3 s, the last 3 s
    int captions;        // step captions traced over the 6 s
    const char* shown;   // the caption line at the end
  } cases[] = {
      {"en", 7, 7, 2, "▲ Heavy footsteps"},
      {"en", 2.5f, 2.5f, 2, "▲ Heavy footsteps, close"},
      {"pt", 2.5f, 2.5f, 2, "▲ Passos pesados, perto"},
      {"es", 7, 7, 2, "▲ Pasos pesados"},
      {"en", 12, 12, 0, ""},                           // heard, but too far to matter
      {"en", 7, 2.5f, 2, "▲ Heavy footsteps, close"},  // walking in: the close line at once
      {"en", 12, 7, 1, "▲ Heavy footsteps"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.language << " " << k.far << " " << k.near);
    shipped::Game g(k.language);
    g.engine.prefs().SetInt("Captions", 1);
    g.engine.prefs().SetInt("Dificuldade", 0);
    int captions = 0;
    g.engine.trace().SetSink([&](const std::string& line) {
      const bool steps = line.find("footsteps") != std::string::npos || line.find("Pasos") != std::string::npos ||
                         line.find("Passos") != std::string::npos;
      if (line.find("\"caption\"") != std::string::npos && steps) ++captions;
    });
    g.Load(2);
    g.Seconds(3.5f);
    captions = 0;
    // A chapter may cap how far the steps are captioned (the prison: as far as its warden sees).
    for (CaptionSound& row : g.engine.scene()->FindComponent<Captions>()->sounds)
      if (row.near > 0) row.distance = 10;
    g.engine.scene()->FindById("player")->transform().SetPositionAndRotation({-10, 0.91f, 0}, eng::Quat::Euler({0, 90, 0}));
    eng::GameObject* walker = g.engine.scene()->CreateObject("walker");
    auto* steps = walker->AddComponent<eng::AudioSource>();
    steps->spatialBlend = 1;
    steps->maxDistance = 14;
    const eng::AudioClip clips[2] = {eng::LoadAudioClip(g.engine, "sounds/stalker_step1.wav"),
                                     eng::LoadAudioClip(g.engine, "sounds/stalker_step2.wav")};
    for (int i = 0; i < 14; ++i) {  // a step every 0.45 s for 6 s
      walker->transform().SetPosition({-10 + (i * 0.45f < 3 ? k.far : k.near), 1.0f, 0});
      steps->PlayOneShot(clips[i % 2]);
      g.Seconds(0.45f);
    }
    EXPECT_EQ(captions, k.captions);
    EXPECT_EQ(g.engine.scene()->FindById("captions_text")->GetComponent<eng::Label>()->text(), k.shown);
  }
}

// A silent event captioned with its side: through the registered "CaptionEvent" (what scene events
// call) with an object, through game::SayCaption with a position or none; the option off
// and a missing text caption nothing; the text follows the player's language.
TEST(Captions, ASilentEventIsCaptionedWithItsSide) {
  struct Case {
    const char* language;
    int option;
    const char* via;  // "op": the operation on an object; "call": game::SayCaption; "plain": no place
    eng::Vec3 at;
    const char* shown;  // "" for nothing
    const char* side;   // nullptr for none
  } cases[] = {
      {"en", 1, "op", {-10, 0.9f, 6}, "◀ Something is near", "left"},
      {"en", 1, "call", {-10, 0.9f, -6}, "Something is near ▶", "right"},
      {"en", 1, "call", {-4, 0.9f, 0}, "▲ Something is near", "ahead"},
      {"es", 1, "op", {-16, 0.9f, 0}, "▼ Algo está cerca", "behind"},
      {"pt", 1, "plain", {}, "Algo está perto", nullptr},
      {"en", 0, "call", {-4, 0.9f, 0}, "", nullptr},
      {"en", -1, "op", {-4, 0.9f, 0}, "▲ Something is near", "ahead"},  // captions start on
  };
  for (const Case& k : cases) {
    Hospital h(k.option, k.language);
    h.Stand({-10, 0.91f, 0}, 90);  // looking along +x
    const std::string via = k.via;
    if (via == "op") {
      eng::GameObject* mark = h.engine.scene()->CreateObject("mark");
      mark->transform().SetPosition(k.at);
      auto* captions = h.engine.scene()->FindComponent<Captions>();
      ASSERT_TRUE(game::CallOperation(captions, "CaptionEvent",
                                      eng::Value(eng::Value::Array{eng::Value("Something is near"), eng::Value("Algo está perto"),
                                                                     eng::Value("Algo está cerca"),
                                                                     eng::Value(eng::Ref<eng::GameObject>(mark))})));
    } else {
      EXPECT_TRUE(game::SayCaption(*h.engine.scene(), "Something is near", "Algo está perto", "Algo está cerca",
                                   via == "call" ? &k.at : nullptr));
    }
    EXPECT_EQ(h.Text(), k.shown) << k.via << " " << k.language;
    EXPECT_EQ(h.PanelShown(), *k.shown != 0);
    if (!*k.shown) {
      EXPECT_TRUE(h.traced.empty());
      continue;
    }
    ASSERT_EQ(h.traced.size(), 1u);
    EXPECT_EQ(h.traced[0].find("\"side\"") != std::string::npos, k.side != nullptr) << h.traced[0];
    if (k.side) EXPECT_NE(h.traced[0].find(std::string("\"side\":\"") + k.side + "\""), std::string::npos);
    h.Seconds(4);
    EXPECT_EQ(h.Text(), "") << "an event's caption fades like a sound's";
  }
  // A scene without captions: the call reports that nobody showed it.
  shipped::Game menu;
  menu.Load(1);
  EXPECT_FALSE(game::SayCaption(*menu.engine.scene(), "x", "x", "x"));
}

}  // namespace
