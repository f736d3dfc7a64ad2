// Every scene and prefab of the game is in the one layout and names its format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/scene_fmt.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/value.h"

// Runs each file through the formatter and compares the result with the text on disk, so a file
// passes only if formatting changes nothing.
TEST(ContentLayout, EverySceneAndPrefabIsInTheLayoutWithItsFormat) {
  int files = 0;
  for (const char* dir : {"scenes", "prefabs", "demo"}) {
    // Not recursive: a file in a subdirectory goes unchecked.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(HORROR_CONTENT_DIR) + "/" + dir)) {
      if (entry.path().extension() != ".json") continue;
      const std::string path = entry.path().string();
      SCOPED_TRACE(path);
      ++files;
      std::string text, laid, error;
      ASSERT_TRUE(eng::Files::ReadText(path, text, error)) << error;
      ASSERT_TRUE(app::FormatScene(text, laid, error)) << error;
      EXPECT_TRUE(laid == text) << "not in the layout: run build/horror fmt " << path;
      eng::Value root;
      ASSERT_TRUE(eng::ParseJson(text, root, error)) << error;
      const eng::Value* format = root.Find("format");
      // Fatal, since the pointer is dereferenced next; it also ends the test for the remaining
      // files.
      ASSERT_NE(format, nullptr);
      EXPECT_EQ(format->AsInt(), eng::kSceneFormat);
    }
  }
  // Without .json files the loops would check nothing and pass; at least 11 are required.
  EXPECT_GT(files, 10);
}
