// The panels of a shipped chapter: the pause menu lies over every other panel
// (a note, the help, a keypad) and takes their place under the pointer; a
// keypad holds the game's time still like a note, and still closes itself
// half a second after the right code.
#include <gtest/gtest.h>

#include "flow/game_controll.h"
#include "platform/ui.h"
#include "shipped_game.h"
#include "world/doors/door.h"
#include "world/puzzles/code_lock_script.h"

namespace {

// The object under the centre of `id`'s rectangle.
const eng::GameObject* At(shipped::Game& g, const char* id) {
  eng::Rect r;
  EXPECT_TRUE(g.Get<eng::UIRect>(id)->ScreenRect(r)) << id;
  return g.engine.scene()->GetSystem<eng::UiSystem>()->Raycast({r.x + r.width / 2, r.y + r.height / 2});
}

TEST(ChapterPanels, TheKeypadStopsTimeAndThePauseMenuLiesOverEveryPanel) {
  shipped::Game g;
  g.engine.SetScreenSize(1280, 720);
  g.Load(5);  // the prison: the guard room's keypad
  g.Seconds(12);
  auto* gc = g.Get<GameControll>("gc");
  auto* lock = g.Get<CodeLockScript>("keypad");
  ASSERT_NE(gc, nullptr);
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(g.engine.time().timeScale(), 1.0f);

  lock->ShowCode();
  g.Seconds(0.1f);
  EXPECT_EQ(g.engine.time().timeScale(), 0.0f) << "time runs behind an open keypad";
  EXPECT_EQ(gc->TopPanel(), GameControll::Panel::CodeLock);

  // The pause menu over the keypad, the note and the help, all open: its buttons take the pointer.
  gc->OpenTips();
  gc->ShowNoteGC("A note", "Words.");
  gc->PauseGame();
  g.Seconds(0.1f);
  for (const char* button : {"btn_resume", "btn_menu", "btn_help"})
    EXPECT_EQ(At(g, button), g.Obj(button)) << button << " lies under another panel";
  gc->PauseGame();
  gc->HideNote();
  gc->CloseTips();
  g.Seconds(0.1f);
  EXPECT_EQ(g.engine.time().timeScale(), 0.0f) << "the keypad still holds the time";

  // The right code: the door opens, and the keypad closes half a second later with time still held.
  for (int digit : {3, 0, 7, 1}) lock->RecebeLetraNumero(digit);
  EXPECT_FALSE(g.Get<Door>("door_guard")->locked);
  g.Seconds(0.3f);
  EXPECT_TRUE(g.Obj("keypad_panel")->activeSelf());
  g.Seconds(0.4f);
  EXPECT_FALSE(g.Obj("keypad_panel")->activeSelf());
  g.Seconds(0.1f);
  EXPECT_EQ(g.engine.time().timeScale(), 1.0f);
}

}  // namespace
