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

// The side follows the player as he turns while the caption shows: a door opened on his left is
// ahead once he faces it, behind once he turns his back, right after a half turn; an event's point
// the same. (Once taken, it was kept as long as the line showed.)
TEST(Captions, TheSideFollowsTheListenersHeadingWhileTheCaptionShows) {
  struct Case {
    float yaw;
    const char* door;
    const char* event;
  } headings[] = {{90, "◀ A door opens", "◀ Something is near"}, {0, "▲ A door opens", "▲ Something is near"},
                  {-90, "A door opens ▶", "Something is near ▶"}, {180, "▼ A door opens", "▼ Something is near"},
                  {30, "▲ A door opens", "▲ Something is near"},   {120, "◀ A door opens", "◀ Something is near"}};
  Hospital door(1);
  door.Stand({-10, 0.91f, 0}, 90);
  door.Open("door_n1");  // on the north wall, at his left
  Hospital event(1);
  event.Stand({-10, 0.91f, 0}, 90);
  const eng::Vec3 at{-10, 0.9f, 4};
  ASSERT_TRUE(game::SayCaption(*event.engine.scene(), "Something is near", "Algo está perto", "Algo está cerca", &at));
  for (const Case& k : headings) {
    SCOPED_TRACE(k.yaw);
    door.Stand({-10, 0.91f, 0}, k.yaw);
    EXPECT_EQ(door.Text(), k.door);
    event.Stand({-10, 0.91f, 0}, k.yaw);
    EXPECT_EQ(event.Text(), k.event);
  }
  EXPECT_EQ(door.traced.size(), 1u) << "one caption, turned, not captioned again";
}

// The moving source is followed too: footsteps that pass him change side as they go.
TEST(Captions, APassingSoundChangesSideAsItMoves) {
  Hospital h(1);
  h.Stand({-10, 0.91f, 0}, 90);
  eng::GameObject* walker = h.engine.scene()->CreateObject("walker");
  walker->transform().SetPosition({-7, 0.9f, 0});
  auto* steps = walker->AddComponent<eng::AudioSource>();
  steps->spatialBlend = 1;
  steps->maxDistance = 24;
  steps->PlayOneShot(eng::LoadAudioClip(h.engine, "sounds/stalker_step1.wav"));
  h.engine.Frame(kDt);
  EXPECT_EQ(h.Text(), "▲ Heavy footsteps");
  walker->transform().SetPosition({-10, 0.9f, -1.2f});
  h.engine.Frame(kDt);
  EXPECT_EQ(h.Text(), "Heavy footsteps ▶");
  walker->transform().SetPosition({-13, 0.9f, 0});
  h.engine.Frame(kDt);
  EXPECT_EQ(h.Text(), "▼ Heavy footsteps");
}

// One clip, several screamers: each is captioned by what screams, in the player's language; "A
// scream" is the stalker's alone.
TEST(Captions, AScreamIsCaptionedByWhatScreams) {
  struct Case {
    const char* source;
    const char* language;
    const char* text;
  } cases[] = {{"stalker_scream", "en", "A scream"},
               {"scare_w", "en", "A woman screams"},
               {"scare_w", "pt", "Uma mulher grita"},
               {"scare_w", "es", "Una mujer grita"},
               {"spider_trap", "en", "Something shrieks over the shelves"},
               {"spider_trap", "es", "Algo chilla sobre los estantes"},
               {"ending_trigger", "pt", "Ela grita"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.source) + " " + k.language);
    Hospital h(1, k.language);
    eng::GameObject* source = h.engine.scene()->FindById(k.source);
    ASSERT_NE(source, nullptr);
    for (eng::GameObject* o = source; o; o = o->parent()) o->SetActive(true);  // the stalker, whatever the difficulty
    const eng::Vec3 p = source->transform().position();
    h.Stand({p.x, 0.91f, p.z}, 0);
    auto* audio = source->GetComponent<eng::AudioSource>();
    ASSERT_NE(audio, nullptr);
    audio->PlayOneShot(eng::LoadAudioClip(h.engine, "sounds/scream.wav"));
    h.engine.Frame(kDt);
    ASSERT_EQ(h.engine.scene()->FindComponent<Captions>()->shown().size(), 1u);
    const std::string shown = h.Text();
    EXPECT_NE(shown.find(k.text), std::string::npos) << shown;
    if (std::string(k.source) != "stalker_scream") EXPECT_EQ(shown.find("A scream"), std::string::npos) << shown;
  }
}

}  // namespace
