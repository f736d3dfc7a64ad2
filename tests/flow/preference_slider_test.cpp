// A slider bound to a preference key: it starts at the stored value of
// either number type (or its default, writing nothing) and stores each move.
#include <gtest/gtest.h>

#include <variant>

#include "../platform/test_components.h"
#include "platform/ui.h"

namespace {

// Each slider and its PreferenceSlider point at each other: the component names the slider it sets
// at the start, and the slider's onValueChanged calls Apply, the way a later move gets back to the
// preference and the label. The scale slider takes whole numbers from 50 to 100 and has a label;
// the exposure slider takes fractions and has none.
const char* kScene = R"({"objects": [
  {"id": "value", "components": [{"type": "Label"}]},
  {"id": "scale", "components": [
    {"type": "Slider", "minValue": 50, "maxValue": 100, "wholeNumbers": true,
     "onValueChanged": [{"target": "@scale:PreferenceSlider", "call": "Apply"}]},
    {"type": "PreferenceSlider", "slider": "@scale:Slider", "key": "RenderScale", "defaultValue": 75,
     "valueLabel": "@value:Label", "valueSuffix": " %"}]},
  {"id": "exposure", "components": [
    {"type": "Slider", "minValue": 0.5, "maxValue": 4,
     "onValueChanged": [{"target": "@exposure:PreferenceSlider", "call": "Apply"}]},
    {"type": "PreferenceSlider", "slider": "@exposure:Slider", "key": "Exposure", "defaultValue": 1}]}
]})";

TEST(PreferenceSlider, StartsAtTheStoredValueAndStoresEachMove) {
  struct Case {
    std::variant<std::monostate, int, float> stored;
    float shown;
    const char* label;
  };
  // With nothing stored the default 75 shows; 60 and 82.0f cover the two number types; 400 lies
  // above maxValue, so the slider and its label stop at 100.
  const Case cases[] = {{std::monostate{}, 75, "75 %"}, {60, 60, "60 %"}, {82.0f, 82, "82 %"}, {400, 100, "100 %"}};
  for (const Case& c : cases) {
    testing_eng::TestEngine t;
    // The preference has to be in place before the scene loads, since the slider takes its
    // starting value from it. For the monostate case both get_if calls give null, so the key stays
    // absent.
    if (auto* i = std::get_if<int>(&c.stored)) t.engine.prefs().SetInt("RenderScale", *i);
    if (auto* f = std::get_if<float>(&c.stored)) t.engine.prefs().SetFloat("RenderScale", *f);
    // Counted after the seeding, so a default written on loading would show as one key more.
    const size_t before = t.engine.prefs().size();
    ASSERT_EQ(t.LoadText(kScene), 0);
    t.engine.Frame(0.02);
    auto* slider = t.Get<eng::Slider>("scale");
    EXPECT_FLOAT_EQ(slider->value(), c.shown);
    EXPECT_EQ(t.Get<eng::Label>("value")->text(), c.label);
    EXPECT_EQ(t.engine.prefs().size(), before);  // showing the value writes nothing
    // Whole numbers turn 90.4 into 90 before it is stored, and the key then reads back as an
    // integer.
    slider->SetValue(90.4f);
    EXPECT_EQ(t.engine.prefs().GetInt("RenderScale"), 90);
    EXPECT_EQ(t.Get<eng::Label>("value")->text(), "90 %");
    // This slider keeps its fraction, so 1.5 has to come back through GetFloat.
    t.Get<eng::Slider>("exposure")->SetValue(1.5f);
    EXPECT_FLOAT_EQ(t.engine.prefs().GetFloat("Exposure"), 1.5f);
  }
}

// The volume shows as a percentage and the look sensitivity, a slider of whole
// numbers, stays a float key (the game controller reads it as one).
TEST(PreferenceSlider, ShowsScaledValuesAndKeepsAFloatKeyWhereAsked) {
  // displayScale changes only the label's text: at 0.35 the label says 35 % while the preference
  // keeps the slider's own 0 to 1 range.
  const char* scene = R"({"objects": [
    {"id": "volumeValue", "components": [{"type": "Label"}]},
    {"id": "volume", "components": [
      {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1,
       "onValueChanged": [{"target": "@volume:PreferenceSlider", "call": "Apply"}]},
      {"type": "PreferenceSlider", "slider": "@volume:Slider", "key": "Volume", "defaultValue": 1,
       "valueLabel": "@volumeValue:Label", "displayScale": 100, "valueSuffix": " %"}]},
    {"id": "sensValue", "components": [{"type": "Label"}]},
    {"id": "sens", "components": [
      {"type": "Slider", "minValue": 10, "maxValue": 150, "value": 50, "wholeNumbers": true,
       "onValueChanged": [{"target": "@sens:PreferenceSlider", "call": "Apply"}]},
      {"type": "PreferenceSlider", "slider": "@sens:Slider", "key": "Sensitivity", "defaultValue": 50,
       "valueLabel": "@sensValue:Label", "storeFloat": true}]}
  ]})";
  testing_eng::TestEngine t;
  ASSERT_EQ(t.LoadText(scene), 0);
  t.engine.Frame(0.02);
  EXPECT_EQ(t.Get<eng::Label>("volumeValue")->text(), "100 %");
  EXPECT_EQ(t.Get<eng::Label>("sensValue")->text(), "50");
  EXPECT_FALSE(t.engine.prefs().HasKey("Volume"));
  EXPECT_FALSE(t.engine.prefs().HasKey("Sensitivity"));
  struct Move {
    const char* slider;
    float to;
    const char* shown;
  };
  // The volume moves run in order and end at 0, the value the stored key is checked for below;
  // 87.6 rounds to 88.
  const Move moves[] = {{"volume", 0.35f, "35 %"}, {"volume", 0.0f, "0 %"}, {"sens", 87.6f, "88"}};
  for (const Move& m : moves) {
    t.Get<eng::Slider>(m.slider)->SetValue(m.to);
    // A label's id is its slider's id plus "Value", so volume leads to volumeValue.
    EXPECT_EQ(t.Get<eng::Label>(std::string(m.slider) + "Value")->text(), m.shown) << m.slider << " " << m.to;
  }
  EXPECT_FLOAT_EQ(t.engine.prefs().GetFloat("Volume"), 0.0f);
  EXPECT_FLOAT_EQ(t.engine.prefs().GetFloat("Sensitivity"), 88.0f);
  // GetInt gives 0 for a key held as a float, which tells 88.0 stored as a float from 88 stored as
  // an integer.
  EXPECT_EQ(t.engine.prefs().GetInt("Sensitivity"), 0) << "stored as an integer";
}

}  // namespace
