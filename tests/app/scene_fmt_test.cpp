// The one layout of scene files that `horror fmt` writes.
#include <gtest/gtest.h>

#include "app/scene_fmt.h"
#include "platform/value.h"

// The outputs are compared character by character, the final newline included. Numbers keep their
// spelling: 1.50 comes out as 1.50 and not as 1.5. Changing the layout means changing these
// strings.
TEST(SceneFormat, OnePropertyPerLineCommentsKeptFormatFirst) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"packed objects open up; plain lists stay on one line",
       R"({"objects": [{"id": "a", "position": [0, 1.50, -2], "components": [{"type": "Door", "keyID": 4}]}]})",
       "{\n  \"format\": 1,\n  \"objects\": [\n    {\n      \"id\": \"a\",\n      \"position\": [0, 1.50, -2],\n"
       "      \"components\": [\n        {\n          \"type\": \"Door\",\n          \"keyID\": 4\n        }\n      ]\n"
       "    }\n  ]\n}\n"},
      {"comments on lines of their own stay before what follows them",
       "// header\n{\"name\": \"S\",\n // the objects\n /* block */ \"objects\": [\n  // last\n ]}\n",
       "// header\n{\n  \"format\": 1,\n  \"name\": \"S\",\n  // the objects\n  /* block */\n  \"objects\": [\n"
       "    // last\n  ]\n}\n"},
      {"a comment at the end of a value's line stays at the end of that line",
       "{\"name\": \"S\", // the name\n \"objects\": [{\"id\": \"a\", // the door\n  \"layer\": 2}, // one\n"
       " {\"id\": \"b\"} // two\n]}\n",
       "{\n  \"format\": 1,\n  \"name\": \"S\", // the name\n  \"objects\": [\n    {\n      \"id\": \"a\", // the door\n"
       "      \"layer\": 2\n    }, // one\n    {\n      \"id\": \"b\"\n    } // two\n  ]\n}\n"},
      {"a comment before the comma stays on its line too; the next line's belongs to the next key",
       "{\"name\": \"S\" // the name\n, \"fog\": {}\n// the objects\n, \"objects\": []}\n",
       "{\n  \"format\": 1,\n  \"name\": \"S\", // the name\n  \"fog\": {},\n  // the objects\n  \"objects\": []\n}\n"},
      {"a plain list with a comment at an element opens up to keep it",
       "{\"position\": [0, // x\n 1, 2]}\n",
       "{\n  \"format\": 1,\n  \"position\": [\n    0, // x\n    1,\n    2\n  ]\n}\n"},
      {"a given format moves first; empty containers stay closed",
       R"({"objects": [], "format": 1, "fog": {}})", "{\n  \"format\": 1,\n  \"objects\": [],\n  \"fog\": {}\n}\n"},
      {"strings keep their escapes",
       R"({"objects": [{"id": "q", "name": "say \"hi\"\n"}]})",
       "{\n  \"format\": 1,\n  \"objects\": [\n    {\n      \"id\": \"q\",\n      \"name\": \"say \\\"hi\\\"\\n\"\n    }\n  ]\n}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out, again, error;
    // A refused input ends the whole test here, so later cases do not run; a wrong layout is only
    // recorded and the loop goes on.
    ASSERT_TRUE(app::FormatScene(c.in, out, error)) << error;
    EXPECT_EQ(out, c.out);
    // Formats the result rather than the input a second time, so running fmt on a file it has
    // already written changes nothing.
    ASSERT_TRUE(app::FormatScene(out, again, error)) << error;
    EXPECT_EQ(again, out) << "the layout is its own fixed point";
  }
}

// Turning keepComments off drops the comments but still adds the format key and lays out the rest
// as usual.
TEST(SceneFormat, PlainJsonForOtherTools) {
  // Has a comment before the document, one inside an empty array and one before the closing brace.
  // With the second one gone the array closes up to [], whereas a kept comment would hold it open
  // over several lines.
  const std::string in = "// header\n{\"objects\": [ // none\n], \"name\": \"S\" /* c */}\n";
  std::string out, error;
  ASSERT_TRUE(app::FormatScene(in, out, error, {.keepComments = false})) << error;
  EXPECT_EQ(out, "{\n  \"format\": 1,\n  \"objects\": [],\n  \"name\": \"S\"\n}\n");
  eng::Value v;
  // The comparison above already fixes the text; this adds that the engine's own JSON reader
  // accepts it.
  EXPECT_TRUE(eng::ParseJson(out, v, error)) << error;
}

TEST(SceneFormat, NotJsonNamesTheLineAndColumn) {
  struct Case {
    const char* in;
    // Only a part of the message: the last three cases fix the wording and leave the position
    // unchecked.
    const char* error;
  } cases[] = {
      {"{\"objects\": [1 2]}", "line 1, column 16: expected ',' or ']'"},
      {"{\n\"objects\": [}", "line 2, column 13: expected a value"},
      {"{\"name\": \"open", "a string without its closing quote"},
      {"[1]", "a scene file is a JSON object"},
      {"{} {}", "text after the end of the document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out, error;
    EXPECT_FALSE(app::FormatScene(c.in, out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
