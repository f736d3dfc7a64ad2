#include <gtest/gtest.h>

#include <string>

#include "common/script_calls.h"
#include "flow/game_controll.h"
#include "platform/ui.h"
#include "tests/world/puzzles/puzzle_rig.h"
#include "world/puzzles/code_lock_script.h"
#include "world/doors/door.h"

namespace {

const char* kBuzz = "\"clip\":\"sounds/buzz.wav\"";
const char* kRight = "\"clip\":\"sounds/right.wav\"";
const char* kSafeOpen = "\"ev\":\"clip\",\"object\":\"door\",\"clip\":\"SafeOpen\"";

// The keypad is already open when a test starts, because keys count only while it is shown.
struct CodeLockRig : PuzzleRig {
  CodeLockRig() {
    Load("code_lock.json");
    Frames(1);
    // What the interaction ray does when it hits the keypad.
    EXPECT_TRUE(game::CallOperationOn(Obj("codelock"), "CodeLockScript", "ShowCode"));
  }
  CodeLockScript& lock() { return Get<CodeLockScript>("codelock"); }
  Door& door() { return Get<Door>("door"); }
  // Turns each character into its number, so '7' arrives as 7. No frame runs between keys:
  // whatever a test sees right after typing happened inside the key calls.
  void Type(const std::string& digits) {
    for (char c : digits) lock().RecebeLetraNumero(c - '0');
  }
  std::string shown() { return Get<eng::Label>("typed").text(); }
  bool keypadShown() { return Obj("keypad").activeSelf(); }
};

TEST(CodeLock, APartialCodeShowsWhatWasTypedAndNeverBuzzes) {
  CodeLockRig r;
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  EXPECT_TRUE(r.keypadShown());
  r.Type("472");
  // The label is padded with spaces to four places, so three digits leave one space and a single
  // digit leaves three.
  EXPECT_EQ(r.shown(), "472 ");
  EXPECT_EQ(r.lock().typedCount(), 3);
  r.Frames(30);
  EXPECT_EQ(r.Count(kBuzz), 0);
  EXPECT_TRUE(r.door().locked);
}

TEST(CodeLock, AWrongCodeBuzzesOnceClearsAndTypingStartsOver) {
  CodeLockRig r;
  // Only the last digit is wrong, so the comparison has to cover the whole entry.
  r.Type("4722");
  EXPECT_EQ(r.Count(kBuzz), 1);
  EXPECT_FALSE(r.lock().lastMatched());
  EXPECT_EQ(r.shown(), "");
  EXPECT_EQ(r.lock().typedCount(), 0);
  EXPECT_TRUE(r.door().locked);
  EXPECT_TRUE(r.keypadShown());
  r.Type("4");
  EXPECT_EQ(r.shown(), "4   ");
  // Together with the 4 above this makes 4721. It would fail if anything of the wrong code were
  // left in the entry.
  r.Type("721");
  EXPECT_EQ(r.Count(kBuzz), 1);
  EXPECT_FALSE(r.door().locked);
}

TEST(CodeLock, TheRightCodeUnlocksAtOnceAndClosesTheKeypadHalfASecondLater) {
  struct Case {
    bool safe;
    // How many times the safe's opening clip is expected: an ordinary door is only unlocked, a
    // safe door also swings open.
    int opens;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    CodeLockRig r;
    r.lock().safe_door = c.safe;
    r.Type("4721");
    EXPECT_TRUE(r.lock().lastMatched());
    EXPECT_FALSE(r.door().locked);
    EXPECT_EQ(r.Count(kRight), 1);
    // The code lock clears the key lock silently: no door unlock sound.
    EXPECT_EQ(r.Count("\"ev\":\"sound\",\"object\":\"door\""), 0);
    r.Frames(24);  // 0.48 s
    EXPECT_TRUE(r.keypadShown());
    EXPECT_EQ(r.Count(kSafeOpen), 0);
    // The 25th frame brings the time to 25 × 0.02 = 0.5 s, when the keypad closes and the safe's
    // clip starts.
    r.Frames(1);
    EXPECT_FALSE(r.keypadShown());
    EXPECT_EQ(r.Count(kSafeOpen), c.opens) << "safe_door " << c.safe;
    EXPECT_EQ(r.door().state, 0);  // the clip swings it; the door's own state is untouched
    EXPECT_EQ(r.shown(), "");
    EXPECT_EQ(r.lock().typedCount(), 0);
  }
}

// After a full entry the next key starts a fresh one, even while the right
// code's half second runs.
TEST(CodeLock, TheBufferWrapsToAFreshEntry) {
  CodeLockRig r;
  r.Type("4721");
  r.Type("9");
  EXPECT_EQ(r.shown(), "9   ");
  EXPECT_EQ(r.lock().typedCount(), 1);
  // Past the half second that began with the right code. The close still comes, and it wipes the 9
  // typed in the meantime.
  r.Seconds(0.6);
  EXPECT_FALSE(r.keypadShown());
  EXPECT_EQ(r.lock().typedCount(), 0);
}

TEST(CodeLock, ClosingTheKeypadClearsTheEntry) {
  CodeLockRig r;
  r.Type("47");
  r.lock().CloseLockSystem();
  EXPECT_FALSE(r.keypadShown());
  EXPECT_EQ(r.lock().typedCount(), 0);
  EXPECT_EQ(r.shown(), "");
  // The game controller's close does the same through the registry.
  r.lock().ShowCode();
  r.Type("47");
  r.Get<GameControll>("gc").HideCodeLock(&r.Obj("keypad"), &r.Obj("codelock"));
  EXPECT_FALSE(r.keypadShown());
  EXPECT_EQ(r.lock().typedCount(), 0);
  // The right code typed with the keypad closed must not open the door.
  r.Type("4721");
  EXPECT_FALSE(r.door().locked);
}

// The scene hears of the right code the moment it is typed (a message, a lamp),
// once per right entry, and never of a wrong or partial one.
TEST(CodeLock, ItsSolvedEventRunsOnceForEachRightCodeAndNeverForAWrongOne) {
  const char* kSaid = "\"clip\":\"Said\"";
  CodeLockRig r;
  r.Type("47");
  r.Type("22");
  r.Type("472");
  r.Frames(2);
  EXPECT_EQ(r.Count(kSaid), 0);
  r.Type("1");
  r.Frames(1);
  EXPECT_EQ(r.Count(kSaid), 1);
  r.Seconds(0.6);
  EXPECT_EQ(r.Count(kSaid), 1);
  r.lock().ShowCode();
  r.Type("4721");
  r.Frames(1);
  EXPECT_EQ(r.Count(kSaid), 2);
}

TEST(CodeLock, AKeyWithoutACharacterIsReportedAndIgnored) {
  CodeLockRig r;
  r.Type("4");
  // 10 and -1 lie just outside the digits 0 to 9. Each is reported, and the 4 already typed stays.
  r.lock().RecebeLetraNumero(10);
  r.lock().RecebeLetraNumero(-1);
  EXPECT_EQ(r.engine.log().configErrors(), 2);
  EXPECT_EQ(r.lock().typedCount(), 1);
  EXPECT_EQ(r.shown(), "4   ");
}

}  // namespace
