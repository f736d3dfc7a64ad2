// The game-over text by its cause: each killer tells the game controller what it is as it
// strikes; the last death writes it under "DeathCause" and the scene the game over leads to says
// it (the prison's lives screen after the hospital, the woods' ending 6, the prison's card), in
// the player's language. The woods' ending 6 says the wrong grave was opened only when the grave
// led there; a cause left over from an earlier game over is never read by a later scene.
#include <gtest/gtest.h>

#include <string>

#include "content_game.h"
#include "entity/entity_enemy_script.h"
#include "events/item_respawn_kill_player_script.h"
#include "flow/game_controll.h"
#include "flow/level_manager_script.h"
#include "platform/ui.h"
#include "player/player_controller.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

constexpr const char* kWrongGrave =
    "The wrong grave was opened, and what lay there was hungry. Nobody leaves these woods.";

// Runs until the scene is `name` (false after `seconds`).
bool UntilScene(Game& g, const char* name, float seconds = 20) {
  for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
    if (g.engine.scene()->name() == name) return true;
    g.engine.Frame(kDt);
  }
  return g.engine.scene()->name() == name;
}

TEST(GameOverCause, TheSceneAGameOverLeadsToNamesWhatKilled) {
  struct Case {
    int chapter;
    const char* cause;  // told by the killer ("" for none)
    const char* language;
    const char* destination;
    const char* label;
    const char* shown;
  } cases[] = {
      {2, "stalker", "en", "Prison", "lives_cause", "The stalker caught you."},
      {2, "trap", "pt", "Prison", "lives_cause", "Uma armadilha te matou."},
      {2, "", "en", "Prison", "lives_cause", "You died."},
      {3, "chainsaw", "en", "Chapter2BadEnding", "line",
       "The man with the chainsaw cut you down. Nobody leaves these woods."},
      {3, "fall", "es", "Chapter2BadEnding", "line", "La caída te mató. Nadie sale de este bosque."},
      {5, "stalker", "en", "PrisonBadEnding", "cause", "The warden caught you."},
      {5, "stalker", "pt", "PrisonBadEnding", "cause", "O diretor te pegou."},
      {5, "stalker", "es", "PrisonBadEnding", "title", "ATRAPADO"},
      {5, "ghost", "es", "PrisonBadEnding", "cause", "El fantasma de la biblioteca te llevó."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.chapter) + " " + k.cause + " " + k.language);
    Game g(1);
    g.engine.device().SetLanguage(k.language);
    ASSERT_TRUE(g.LoadIndex(k.chapter));
    g.Seconds(3.2f);
    auto* gc = g.Get<GameControll>("gc");
    gc->lifeCount = 1;
    if (*k.cause) {
      gc->TellDeathCause(k.cause);
      gc->TellDeathCause("entity");  // a second strike at a dying player changes nothing
    }
    gc->StartKillSequence(1.0f);
    ASSERT_TRUE(UntilScene(g, k.destination));
    g.engine.Frame(kDt);
    EXPECT_EQ(g.Get<eng::Label>(k.label)->text(), k.shown);
    EXPECT_EQ(g.engine.prefs().GetString("DeathCause"), "") << "read once";
  }
}

// Ending 6 reached by the wrong grave (no death) keeps its own line, even after an earlier game
// over elsewhere left a cause behind (the crew's goes back to the menu, which reads none).
TEST(GameOverCause, TheWrongGraveOnlyWhenItWasOpened) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  auto* gc = g.Get<GameControll>("gc");
  gc->lifeCount = 1;
  gc->TellDeathCause("entity");
  gc->StartKillSequence(1.0f);
  // The crew's game over: its bad ending's card names the killer, not the book, and reads the cause away.
  ASSERT_TRUE(UntilScene(g, "Chapter3BadEnding"));
  g.engine.Frame(kDt);
  EXPECT_EQ(g.Get<eng::Label>("line")->text().rfind("The entity took you.", 0), 0u) << g.Get<eng::Label>("line")->text();
  EXPECT_EQ(g.engine.prefs().GetString("DeathCause"), "");
  // A cause no scene read (a game quit on the way) is dropped by the next chapter's start.
  g.engine.prefs().SetString("DeathCause", "entity");
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(0.5f);
  EXPECT_EQ(g.engine.prefs().GetString("DeathCause"), "") << "a chapter's start drops a cause no scene read";
  g.Get<GameControll>("gc")->LM->LoadLevelEndings(6);
  ASSERT_TRUE(UntilScene(g, "Chapter2BadEnding"));
  g.engine.Frame(kDt);
  EXPECT_EQ(g.Get<eng::Label>("line")->text(), kWrongGrave);
}

// The killers say who they are as they strike, and the respawn forgets it.
TEST(GameOverCause, EachKillerTellsItsCause) {
  struct Case {
    int chapter;
    const char* killer;
    const char* cause;
  } cases[] = {{2, "stalker", "stalker"}, {2, "spider_trap", "trap"}, {3, "chainsaw", "chainsaw"},
               {3, "fall_killer", "fall"}, {4, "entity_body", "entity"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.killer);
    Game g(1);
    ASSERT_TRUE(g.LoadIndex(k.chapter));
    g.Seconds(3.2f);
    g.EndGrace();
    auto* gc = g.Get<GameControll>("gc");
    const std::string killer = k.killer;
    if (killer == "stalker") {
      // The hospital's stalker in its room, the player before it.
      g.Place({8.5f, 0.91f, -6.0f}, 90, 0);
      g.Seconds(6.0f);
    } else if (killer == "spider_trap") {
      g.Place(g.Obj("spider_trap")->transform().position(), 0, 0);
      g.Seconds(0.2f);
    } else if (killer == "chainsaw") {
      eng::Transform& saw = g.Obj("chainsaw")->transform();
      eng::Vec3 fwd = saw.forward();
      fwd.y = 0;
      const eng::Vec3 at = saw.position() + fwd.Normalized() * 4.0f;
      g.Place({at.x, 0.91f, at.z}, 0, 0);
      g.Seconds(8.0f);
    } else if (killer == "fall_killer") {
      g.Get<ItemRespawnKillPlayerScript>("fall_killer")->KillPlayer();
    } else {
      g.Obj("entity_body")->SetActive(true);
      g.engine.Frame(kDt);  // its first frame finds the player
      g.Get<EntityEnemyScript>("entity_body")->KillPlayer();
    }
    EXPECT_TRUE(g.Get<PlayerController>("player")->locked) << "a death";
    EXPECT_EQ(gc->deathCause(), k.cause);
    g.Seconds(12.0f);
    EXPECT_EQ(gc->deathCause(), "") << "the respawn forgets it";
  }
}

}  // namespace
