/*
 * Checks how the lines of an INI text reach the parts of a form through TranslateRoot, and how
 * FindResourceString finds a text by its number. Most translation tests build a fresh FakeForm,
 * hand their lines to one helper that puts them under the form's section, and then read the fields
 * of the fake controls. No state is shared between tests, so a starting value such as "initial" or
 * -1 found afterwards means that no line reached that field.
 */
#include "core/localisation/translation.h"

#include <gtest/gtest.h>

#include "core/localisation/message.h"
#include "tests/core/localisation/fake_components.h"

namespace vantrell {
namespace {

using test::FakeForm;

// The header is added here, so the argument holds key lines only. A test that needs lines ahead of
// the section, or another section, has to call TranslateRoot itself.
void translate(FakeForm& form, const std::string& section) {
  TranslateRoot(TbsINIFile::fromText("[TfrmTest]\n" + section), form);
}

TEST(TranslateRoot, ReachesPropertiesOwnedComponentsChildControlsAndObjects) {
  FakeForm form;
  translate(form,
            "Caption='Test form'\n"
            "bttnOK.Caption='&OK'\n"
            "BTTNOK.Left=0x1F\n"
            "Panel1.lblRuntime.Caption='made at run time'\n"
            "bttnOK.Font.Name='Tahoma'\n"
            "bttnOK.Font.Size=$A\n"
            "bttnOK.Visible=true\n"
            "bttnOK.Align=alClient\n"
            "bttnOK.Ratio=1.5\n");
  EXPECT_EQ(form.caption, "Test form");
  EXPECT_EQ(form.button.caption, "&OK");
  // 0x1F is 1 * 16 + 15 = 31. The key spelled BTTNOK, so the letter case of a component's name
  // does not matter.
  EXPECT_EQ(form.button.left, 31);
  EXPECT_EQ(form.runtimeLabel.caption, "made at run time");
  EXPECT_EQ(form.button.font.name, "Tahoma");
  EXPECT_EQ(form.button.font.size, 10);
  EXPECT_TRUE(form.button.visible);
  EXPECT_EQ(form.button.align, 5);
  EXPECT_EQ(form.button.ratio, 1.5);
}

TEST(TranslateRoot, SetsStringListsAndCollectionItems) {
  FakeForm form;
  translate(form,
            "edParam.Items.Strings=a, 'b c', d\n"
            "lvProg.Columns.Items(0).Caption='Beschreibung'\n"
            "lvProg.Columns.(2).Width=120\n");
  EXPECT_EQ(form.combo.lines, (std::vector<std::string>{"a", "b c", "d"}));
  // "Items(0)" and the bare "(2)" both count from 0, so the width lands on the third column.
  EXPECT_EQ(form.list.columns.items[0]->caption, "Beschreibung");
  EXPECT_EQ(form.list.columns.items[2]->width, 120);
}

TEST(TranslateRoot, IgnoresEntriesThatReachNothing) {
  FakeForm form;
  translate(form,
            "edParam.Items.strings=x\n"  // "Strings" spelled otherwise
            "edParam.Items.Text=x\n"
            "lvProg.Columns.Items(5).Caption=x\n"  // beyond three items
            "lvProg.Columns.Items(-1).Caption=x\n"
            "lvProg.Columns.Items().Caption=x\n"
            "lvProg.Columns.Items(a).Caption=x\n"
            "bttnOK.OnClick=x\n"              // a kind that is not translated
            "bttnOK.PopupMenu.Caption='x'\n"  // an object property holding none
            "Nothing.Caption='x'\n"
            "lblRuntime.Caption='not owned, not a child of the form'\n"
            "bttnOK.Left=word\n");
  EXPECT_EQ(form.combo.lines, std::vector<std::string>{"old"});
  for (const auto& column : form.list.columns.items) EXPECT_EQ(column->caption, "");
  EXPECT_EQ(form.runtimeLabel.caption, "initial");
  EXPECT_EQ(form.button.left, 0);  // a value that is no number sets 0
}

TEST(TranslateRoot, APropertyWinsOverAComponentOfTheSameName) {
  FakeForm form;
  form.Create<test::FakeControl>("Caption", std::vector<std::string>{"TLabel"});
  translate(form, "Caption='the form'\n");
  EXPECT_EQ(form.caption, "the form");
  // The component keeps its starting text, so the line went to the property alone and not to both.
  EXPECT_EQ(static_cast<test::FakeControl*>(form.FindComponent("Caption"))->caption, "initial");
}

TEST(TranslateRoot, ADuplicateKeyAppliesItsFirstValueTwice) {
  FakeForm form;
  int writes = 0;
  form.AddProperty(stringProperty("Counted", [&](const std::string& v) {
    ++writes;
    EXPECT_EQ(v, "first");
  }));
  translate(form, "Counted='first'\nCounted='second'\n");
  // The check inside the setter covers the value of both calls; the count shows that the second
  // line is not skipped.
  EXPECT_EQ(writes, 2);
}

TEST(TranslateRoot, AnUnknownEnumerationMemberStopsTheSection) {
  FakeForm form;
  try {
    // Lines are applied in order and nothing is undone: the caption set before the bad line stays,
    // and Left after it is not reached and keeps -1.
    translate(form, "bttnOK.Caption='before'\nbttnOK.Visible=Yes\nbttnOK.Left=5\n");
    FAIL() << "no error";
  } catch (const Message& error) {
    EXPECT_STREQ(error.what(), "Invalid property element: Yes");
    EXPECT_EQ(error.resource().id, res::kInvalidPropertyElement.id);
  }
  EXPECT_EQ(form.button.caption, "before");
  EXPECT_EQ(form.button.left, -1);
}

TEST(TranslateRoot, OnlyTheRootsOwnSectionApplies) {
  FakeForm form;
  TranslateRoot(TbsINIFile::fromText("Caption='before any section'\n[TfrmOther]\nCaption='other'\n"), form);
  EXPECT_EQ(form.caption, "initial");
}

TEST(ControlUtilities, FindChildControlAndInheritsFromClassName) {
  FakeForm form;
  EXPECT_EQ(FindChildControl(&form, "PANEL1"), &form.panel);
  EXPECT_EQ(FindChildControl(&form, "lblRuntime"), nullptr);  // not a direct child
  EXPECT_EQ(FindChildControl(nullptr, "Panel1"), nullptr);
  EXPECT_TRUE(InheritsFromClassName(&form, "tcustomform"));
  EXPECT_FALSE(InheritsFromClassName(&form, "TFrame"));
  EXPECT_FALSE(InheritsFromClassName(nullptr, "TForm"));
}

TEST(FindResourceString, MatchesTheNumberBeforeAnUnderscore) {
  // For 12 both the first and the second key fit, and the earlier line wins. The blank in "7
  // _Spaced" does not hinder the match.
  const auto file = TbsINIFile::fromText(
      "[ResourceStrings]\n"
      "12_SaveQuestion='Speichern?'\n"
      " 12='second for 12'\n"
      "012='leading zero'\n"
      "7 _Spaced = 'seven'\n"
      "13=plain\n");
  EXPECT_EQ(FindResourceString(file, 12), "Speichern?");
  EXPECT_EQ(FindResourceString(file, 7), "seven");
  EXPECT_EQ(FindResourceString(file, 13), "plain");
  EXPECT_EQ(FindResourceString(file, 14), std::nullopt);
  // A blank before the number is ignored, but "012" is not taken for 12, even when it is the only
  // key there.
  EXPECT_EQ(FindResourceString(TbsINIFile::fromText("[ResourceStrings]\n 12='x'\n012='y'\n"), 12), "x");
  EXPECT_EQ(FindResourceString(TbsINIFile::fromText("[ResourceStrings]\n012='y'\n"), 12), std::nullopt);
}

}  // namespace
}  // namespace vantrell
