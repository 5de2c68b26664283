// Settings files as the engine reads them, and the merge of a preset's settings into
// the player's: tables of small files, each row showing one rule, compared byte for
// byte with what the merge writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/graphics_settings.h"
#include "presets/ini_merge.h"
#include "presets/ini_text.h"

namespace larkbox {
namespace {

// "\xFF\xFE" and the text's characters (UTF-8 of the basic plane) as UTF-16 LE.
std::string utf16Le(std::string_view text) {
  // U+FEFF with its low byte first, which is how the reader knows UTF-16 LE. A file of the same
  // characters without these two bytes is refused, as WhatIsNotTextIsRefused shows.
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters where char is signed: a byte such as 0xE4 would otherwise be negative, turn
    // into a huge unsigned code and spoil the masks below.
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned code = byte(i);
    // Three UTF-8 bytes make one unit. 云 is E4 BA 91: 0x4 << 12, 0x3A << 6 and 0x11 give 0x4E91.
    // The sequence must be complete, since the next two bytes are read without a length check.
    // Four-byte characters have no branch here, so a row that needs a surrogate pair appends its
    // bytes by hand.
    if (code >= 0xE0) {
      code = ((code & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      i += 2;
    } else if (code >= 0xC0) {
      // Two bytes make one unit: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. The loop's own ++i passes
      // the lead byte, so only the continuation byte is skipped here.
      code = ((code & 0x1F) << 6) | (byte(i + 1) & 0x3F);
      i += 1;
    }
    // Low byte first: 0x4E91 is written as 91 4E.
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
  }
  return out;
}

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  // The length comes from the array type, because a conversion from a plain pointer would stop at
  // the first zero byte. N - 1 drops only the zero the compiler adds: "[\0A\0]\0" gives six bytes,
  // its written last zero among them.
  return std::string(literal, N - 1);
}

// Reading must lose nothing, or a merge would alter lines it has no business with. That covers the
// empty file, mixed line ends, and 8-bit bytes that are not valid UTF-8, which are kept rather
// than replaced.
TEST(IniText, EveryTextFileIsWrittenBackByteForByte) {
  const std::string rows[] = {
      "",
      "[A]\r\nk=v\r\n",
      "[A]\nk=v\n",
      "[A]\r\nk=v\nj=w\r\n",            // mixed line ends, each kept
      "[A]\r\nk=v",                     // no last line end
      "\r\n\r\n\r\n",                   // blank lines only
      "[A]\rk=v\r\n",                   // a CR alone stays inside its line
      "\xEF\xBB\xBF[A]\r\nk=v\r\n",     // UTF-8 with its mark
      "[A]\r\nName=\xC0\xFF\xFE\r\n",   // any 8-bit bytes but zero
      "; \xC4\xE3\xBA\xC3\r\n[A]\r\n",  // a GBK comment
      utf16Le("[A]\r\nName=云雀\r\n"),
      utf16Le("[A]\nk=v") + bytes("\x3D\xD8\x00\xDE"),  // a surrogate pair (U+1F600) at the end
  };
  for (const std::string& row : rows) {
    // Printed with escapes, so that marks, line ends and bytes outside ASCII can be told apart in
    // a failure message.
    SCOPED_TRACE(testing::PrintToString(row));
    const std::optional<IniText> text = readIniText(row);
    // ASSERT rather than EXPECT: the next line dereferences the optional, which is undefined when
    // the row was refused.
    ASSERT_TRUE(text);
    EXPECT_EQ(writeIniText(*text), row);
  }
}

// Each line's text and end.
std::vector<std::pair<std::string, LineEnd>> linesOf(const IniText& text) {
  std::vector<std::pair<std::string, LineEnd>> lines;
  // A line's text and its end share one index, and the text never includes the end, so both have
  // to be compared to describe a file fully.
  for (std::size_t i = 0; i < text.lineCount(); ++i)
    lines.emplace_back(text.line(i), text.lineEnd(i));
  return lines;
}

TEST(IniText, LinesKeepTheirOwnEnds) {
  const IniText text = readIniText("\xEF\xBB\xBF[A]\r\nk=v\nlast").value();
  EXPECT_EQ(text.encoding(), IniEncoding::Utf8WithMark);
  EXPECT_EQ(linesOf(text),
            (std::vector<std::pair<std::string, LineEnd>>{
                {"[A]", LineEnd::Crlf}, {"k=v", LineEnd::Lf}, {"last", LineEnd::None}}));
  // The end given to added lines. This file and the next each hold one CRLF and one LF, so the
  // differing answers come from the first line's end, not from a majority.
  EXPECT_EQ(text.newLineEnd(), LineEnd::Crlf);
  EXPECT_EQ(readIniText("a\nb\r\n")->newLineEnd(), LineEnd::Lf);
  EXPECT_EQ(readIniText("no end")->newLineEnd(), LineEnd::Crlf);  // the game's own
  const IniText wide = readIniText(utf16Le("[A]\r\nName=云雀\r\n")).value();
  EXPECT_EQ(wide.encoding(), IniEncoding::Utf16LeWithMark);
  // Lines come out as UTF-8 even from a UTF-16 file, which lets a preset in one encoding be
  // compared with a player's file in another.
  EXPECT_EQ(wide.line(1), "Name=云雀");
}

TEST(IniText, WhatIsNotTextIsRefused) {
  // Two rules cover these rows: 8-bit text may hold no zero byte, and UTF-16 LE after its mark
  // must be whole units, properly paired surrogates and no zero character. The last two rows lack
  // the FF FE mark, so their zero bytes are enough to refuse them.
  const std::string rows[] = {
      bytes("[A]\r\nk=\0v\r\n"),  // a zero byte: binary data
      bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"),
      bytes("\xFF\xFE[\0A\0]"),      // UTF-16 of an odd length
      bytes("\xFF\xFE\x3D\xD8[\0"),  // a high surrogate alone
      bytes("\xFF\xFE\x00\xDE"),     // a low surrogate alone
      bytes("\xFF\xFE\x3D\xD8"),     // a high surrogate at the end
      bytes("\xFF\xFE[\0\0\0"),      // a zero character
      bytes("\xFE\xFF\0[\0A\0]"),    // UTF-16 big-endian
      bytes("[\0A\0]\0"),            // UTF-16 without its mark
  };
  for (const std::string& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row));
    EXPECT_EQ(readIniText(row), std::nullopt);
  }
}

TEST(IniText, LinesReadAsTheEngineReadsThem) {
  struct Row {
    const char* line;
    IniLineKind kind;
    // The key of a setting or the name of a section, without surrounding blanks; empty for the
    // other kinds.
    const char* name;
    const char* value;
  };
  // The first "=" splits a setting, so "Key=a=b" has the value "a=b". An empty value still makes a
  // setting, but an empty key does not. A section needs its closing bracket, though its name may
  // be empty. A leading "+" or "!" stays in the name, which the merge relies on to keep such lists
  // apart.
  const Row rows[] = {
      {"", IniLineKind::Blank, "", ""},
      {" \t", IniLineKind::Blank, "", ""},
      {"; sg.ShadowQuality=3", IniLineKind::Comment, "", ""},
      {"  ;x", IniLineKind::Comment, "", ""},
      {"[Core.System]", IniLineKind::Section, "Core.System", ""},
      {" [/Script/TslGame.TslGameUserSettings]\t", IniLineKind::Section,
       "/Script/TslGame.TslGameUserSettings", ""},
      {"[]", IniLineKind::Section, "", ""},
      {"[open", IniLineKind::Other, "", ""},
      {"sg.ShadowQuality=3", IniLineKind::Setting, "sg.ShadowQuality", "3"},
      {"  Gamma = 100.000000 ", IniLineKind::Setting, "Gamma", "100.000000"},
      {"+Paths=../Content", IniLineKind::Setting, "+Paths", "../Content"},
      {"!Paths=ClearArray", IniLineKind::Setting, "!Paths", "ClearArray"},
      {"Key=a=b", IniLineKind::Setting, "Key", "a=b"},
      {"Empty=", IniLineKind::Setting, "Empty", ""},
      {"=no key", IniLineKind::Other, "", ""},
      {"just words", IniLineKind::Other, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const IniLineParts parts = parseIniLine(row.line);
    EXPECT_EQ(parts.kind, row.kind);
    EXPECT_EQ(parts.name, row.name);
    EXPECT_EQ(parts.value, row.value);
  }
}

// Whole names are compared, so neither a shorter name nor one lacking the prefix matches.
TEST(IniText, NamesMatchWithoutAsciiCase) {
  EXPECT_TRUE(sameIniName("/script/engine.renderersettings", "/Script/Engine.RendererSettings"));
  EXPECT_TRUE(sameIniName("R.ViewDistanceScale", "r.viewdistancescale"));
  EXPECT_FALSE(sameIniName("+Paths", "Paths"));
  EXPECT_FALSE(sameIniName("Path", "Paths"));
}

// checkMerges turns AllowList into isAllowListedSetting and Everything into a null filter.
enum class Filter { Everything, AllowList };

// One merge from bytes to bytes, with the two results that must agree: what is written and what is
// reported as changed.
struct MergeRow {
  const char* what;
  std::string player;
  std::string preset;
  Filter filter;
  std::string merged;                    // the bytes written; the player's when unchanged
  std::vector<std::string> changedKeys;  // "section/key" of each change, in order
};

// Goes through reading, merging and writing, so a row can show rules on line ends and encodings as
// well as on settings.
void checkMerges(const std::vector<MergeRow>& rows) {
  for (const MergeRow& row : rows) {
    SCOPED_TRACE(row.what);
    const std::optional<IniText> player = readIniText(row.player);
    const std::optional<IniText> preset = readIniText(row.preset);
    // Leaves this helper at the first unreadable row and skips those after it. gtest allows a
    // fatal assertion only in a function returning void.
    ASSERT_TRUE(player && preset);
    // A null filter lets every setting of the preset's sections through.
    const IniMerge merge = mergeIniSettings(
        *player, *preset,
        row.filter == Filter::AllowList ? IniSettingFilter(isAllowListedSetting) : nullptr);
    EXPECT_EQ(writeIniText(merge.merged), row.merged);
    // Only names are gathered here; the values a change carries are checked in
    // ChangesHoldThePlayersAndThePresetsValues. The order counts, and in these tables it is the
    // preset's.
    std::vector<std::string> keys;
    for (const IniSettingChange& change : merge.changes)
      keys.push_back(change.section + "/" + change.key);
    EXPECT_EQ(keys, row.changedKeys);
  }
}

const std::string kGame = "[/Script/TslGame.TslGameUserSettings]\r\n";

TEST(IniMerge, GameUserSettingsTakesTheAllowListOnly) {
  // Mixes settings that may pass (the sg. keys, Gamma, bMotionBlur) with ones that may not, such
  // as language, resolution and key bindings. Two sections hold nothing that may pass, and their
  // headers must not appear in the result either.
  const std::string preset =
      "[/Script/Engine.GameUserSettings]\r\nbUseDesiredScreenHeight=False\r\n\r\n"
      "[ScalabilityGroups]\r\nsg.ResolutionQuality=70.000000\r\nsg.ShadowQuality=0\r\n\r\n" +
      kGame +
      "Gamma=100.000000\r\nCultureName=zh-CN\r\nResolutionSizeX=1600\r\nbMotionBlur=False\r\n"
      "CustomInputSettins=(ActionKeyList=((ActionName=\"Jump\",Keys=((Key=SpaceBar)))))\r\n"
      "\r\n[TslHighlight]\r\nProvider=None\r\n\r\n\r\n";
  // Equality is judged on parsed values: in the last row " sg.ResolutionQuality = 70.000000"
  // equals the preset's value, so the line keeps its blanks and no change is reported. The order
  // of different keys does not matter there either. In the second row Gamma is already equal and
  // is therefore missing from the changes.
  checkMerges({
      {"the player has no file: the allow-listed sections and keys alone",
       "",
       preset,
       Filter::AllowList,
       "[ScalabilityGroups]\r\nsg.ResolutionQuality=70.000000\r\nsg.ShadowQuality=0\r\n\r\n" +
           kGame + "Gamma=100.000000\r\nbMotionBlur=False\r\n",
       {"ScalabilityGroups/sg.ResolutionQuality", "ScalabilityGroups/sg.ShadowQuality",
        "/Script/TslGame.TslGameUserSettings/Gamma",
        "/Script/TslGame.TslGameUserSettings/bMotionBlur"}},
      {"the player's bindings, resolution and language stay, the graphics change",
       "[ScalabilityGroups]\r\nsg.ResolutionQuality=100.000000\r\nsg.ShadowQuality=3\r\n\r\n" +
           kGame +
           "CultureName=en\r\nResolutionSizeX=2560\r\nGamma=100.000000\r\nbMotionBlur=True\r\n"
           "CustomInputSettins=(ActionKeyList=((ActionName=\"Jump\",Keys=((Key=V)))))\r\n",
       preset,
       Filter::AllowList,
       "[ScalabilityGroups]\r\nsg.ResolutionQuality=70.000000\r\nsg.ShadowQuality=0\r\n\r\n" +
           kGame +
           "CultureName=en\r\nResolutionSizeX=2560\r\nGamma=100.000000\r\nbMotionBlur=False\r\n"
           "CustomInputSettins=(ActionKeyList=((ActionName=\"Jump\",Keys=((Key=V)))))\r\n",
       {"ScalabilityGroups/sg.ResolutionQuality", "ScalabilityGroups/sg.ShadowQuality",
        "/Script/TslGame.TslGameUserSettings/bMotionBlur"}},
      {"the same values: nothing changes",
       "[ScalabilityGroups]\r\nsg.ShadowQuality=0\r\n sg.ResolutionQuality = 70.000000\r\n" +
           kGame + "bMotionBlur=False\r\nGamma=100.000000\r\n",
       preset,
       Filter::AllowList,
       "[ScalabilityGroups]\r\nsg.ShadowQuality=0\r\n sg.ResolutionQuality = 70.000000\r\n" +
           kGame + "bMotionBlur=False\r\nGamma=100.000000\r\n",
       {}},
  });
}

TEST(IniMerge, SectionsAndKeysMissingOnEitherSide) {
  const std::string preset = "[A]\r\nk=new\r\nadded=1\r\n[B]\r\nb=2\r\n";
  // In the second row k=old is replaced where it stands, added=1 follows it as the section's last
  // line, then a blank line and [B] are appended. Changes carry the preset's spelling of section
  // and key, while an existing header keeps the player's.
  checkMerges({
      {"a key the player lacks goes after the section's last line, before its blank lines",
       "[A]\r\nk=new\r\nmine=1\r\n\r\n[Other]\r\nx=1\r\n",
       "[A]\r\nadded=1\r\n",
       Filter::Everything,
       "[A]\r\nk=new\r\nmine=1\r\nadded=1\r\n\r\n[Other]\r\nx=1\r\n",
       {"A/added"}},
      {"a section the player lacks goes at the end, after a blank line",
       "[A]\r\nk=old\r\n",
       preset,
       Filter::Everything,
       "[A]\r\nk=new\r\nadded=1\r\n\r\n[B]\r\nb=2\r\n",
       {"A/k", "A/added", "B/b"}},
      {"a file ending in a blank line takes no second one",
       "[A]\r\nk=new\r\nadded=1\r\n\r\n",
       preset,
       Filter::Everything,
       "[A]\r\nk=new\r\nadded=1\r\n\r\n[B]\r\nb=2\r\n",
       {"B/b"}},
      {"the player's own keys and sections stay",
       "[Mine]\r\nz=9\r\n[A]\r\nmine=1\r\nk=old\r\n",
       "[A]\r\nk=new\r\n",
       Filter::Everything,
       "[Mine]\r\nz=9\r\n[A]\r\nmine=1\r\nk=new\r\n",
       {"A/k"}},
      {"a header seen twice: a missing key goes into its last part",
       "[A]\r\nx=1\r\n[C]\r\n[A]\r\ny=2\r\n\r\n",
       "[A]\r\nx=1\r\nz=3\r\n",
       Filter::Everything,
       "[A]\r\nx=1\r\n[C]\r\n[A]\r\ny=2\r\nz=3\r\n\r\n",
       {"A/z"}},
      {"section and key names ignore case, the preset's line is written as it is",
       "[/Script/Engine.RendererSettings]\r\nr.viewdistancescale=1\r\n",
       "[/script/engine.renderersettings]\r\nr.ViewDistanceScale=0\r\n",
       Filter::Everything,
       "[/Script/Engine.RendererSettings]\r\nr.ViewDistanceScale=0\r\n",
       {"/script/engine.renderersettings/r.ViewDistanceScale"}},
      {"settings before the preset's first section are never applied",
       "[A]\r\nk=1\r\n",
       "\r\nloose=1\r\n[A]\r\nk=1\r\n",
       Filter::Everything,
       "[A]\r\nk=1\r\n",
       {}},
      {"a preset without settings changes nothing",
       "[A]\r\nk=1\r\n",
       "\r\n",
       Filter::Everything,
       "[A]\r\nk=1\r\n",
       {}},
  });
}

TEST(IniMerge, RepeatedKeysArePrefixedKeysAreLists) {
  // One key with two values: the merge treats all lines of a key in a section as a single ordered
  // list.
  const std::string paths = "[Core.System]\r\nPaths=../Content\r\nPaths=%GAMEDIR%Content\r\n";
  // A list is replaced as a whole and reported once: in the first row three player's lines become
  // two at the place of the first, and the others go. Repeated values are kept, as .Paths=y twice
  // shows. !Paths and -Paths stay because the preset has no line with those keys.
  checkMerges({
      {"the preset's list replaces the player's at its first line",
       "[Core.System]\r\nPaths=mine\r\nOther=1\r\nPaths=also mine\r\nPaths=third\r\n",
       paths,
       Filter::Everything,
       "[Core.System]\r\nPaths=../Content\r\nPaths=%GAMEDIR%Content\r\nOther=1\r\n",
       {"Core.System/Paths"}},
      {"the same list: nothing", paths, paths, Filter::Everything, paths, {}},
      {"the same values in another order are another list",
       "[Core.System]\r\nPaths=%GAMEDIR%Content\r\nPaths=../Content\r\n",
       paths,
       Filter::Everything,
       paths,
       {"Core.System/Paths"}},
      {"a prefix is part of the key: +Paths stays beside Paths",
       "[Core.System]\r\n+Paths=mine\r\n",
       paths,
       Filter::Everything,
       "[Core.System]\r\n+Paths=mine\r\nPaths=../Content\r\nPaths=%GAMEDIR%Content\r\n",
       {"Core.System/Paths"}},
      {"prefixed lists replace their own kind, written as the preset writes them",
       "[S]\r\n+Paths=a\r\n!Paths=ClearArray\r\n-Paths=b\r\n.Paths=c\r\n",
       "[S]\r\n+Paths=x\r\n.Paths=y\r\n.Paths=y\r\n",
       Filter::Everything,
       "[S]\r\n+Paths=x\r\n!Paths=ClearArray\r\n-Paths=b\r\n.Paths=y\r\n.Paths=y\r\n",
       {"S/+Paths", "S/.Paths"}},
  });
}

TEST(IniMerge, CommentsLineEndsAndEncodingsAreThePlayers) {
  // Without a last line end, the missing end moves to the new last line: "k=old" becomes "k=new"
  // with CRLF, and "n=1" ends the file bare. In the first row the blank line is not the section's
  // tail, because the junk line after it still belongs to [A], so n=1 goes below the junk. The
  // last row shows that a preset's own mark is not copied into the player's file.
  checkMerges({
      {"comments, blank and odd lines stay in place",
       "; my settings\r\n[A]\r\n; k=commented out\r\nk=old\r\n\r\njunk line\r\n[B]\r\n",
       "[A]\r\nk=new\r\nn=1\r\n",
       Filter::Everything,
       "; my settings\r\n[A]\r\n; k=commented out\r\nk=new\r\n\r\njunk line\r\nn=1\r\n[B]\r\n",
       {"A/k", "A/n"}},
      {"LF: new and replaced lines take LF",
       "[A]\nk=old\n",
       "[A]\r\nk=new\r\nn=1\r\n[B]\r\nb=2\r\n",
       Filter::Everything,
       "[A]\nk=new\nn=1\n\n[B]\nb=2\n",
       {"A/k", "A/n", "B/b"}},
      {"a replaced line keeps its own end, a list's lines between take it too",
       "[A]\r\nk=old\nj=1\r\n",
       "[A]\r\nk=a\r\nk=b\r\n",
       Filter::Everything,
       "[A]\r\nk=a\nk=b\nj=1\r\n",
       {"A/k"}},
      {"no last line end: still none after the merge",
       "[A]\r\nk=old",
       "[A]\r\nk=new\r\nn=1\r\n",
       Filter::Everything,
       "[A]\r\nk=new\r\nn=1",
       {"A/k", "A/n"}},
      {"no last line end, a section added",
       "[A]\r\nk=1",
       "[B]\r\nb=2\r\n",
       Filter::Everything,
       "[A]\r\nk=1\r\n\r\n[B]\r\nb=2",
       {"B/b"}},
      {"a UTF-8 mark stays",
       "\xEF\xBB\xBF[A]\r\nk=old\r\n",
       "[A]\r\nk=new\r\n",
       Filter::Everything,
       "\xEF\xBB\xBF[A]\r\nk=new\r\n",
       {"A/k"}},
      {"UTF-16 LE stays UTF-16 LE, its other characters as they were",
       utf16Le("; 我的设置\r\n[A]\r\nk=old\r\nName=云雀\r\n"),
       "[A]\r\nk=new\r\n",
       Filter::Everything,
       utf16Le("; 我的设置\r\n[A]\r\nk=new\r\nName=云雀\r\n"),
       {"A/k"}},
      {"a UTF-8 preset into a UTF-16 player's file",
       utf16Le("[A]\r\n"),
       "\xEF\xBB\xBF[A]\r\nk=v\r\n",
       Filter::Everything,
       utf16Le("[A]\r\nk=v\r\n"),
       {"A/k"}},
  });
}

TEST(IniMerge, ChangesHoldThePlayersAndThePresetsValues) {
  // k stands twice, so its old value is a list of two.
  const IniText player = readIniText("[A]\r\nk=1\r\nk=2\r\n").value();
  const IniText preset = readIniText("[a]\r\nK=3\r\nnew=x\r\n").value();
  const IniMerge merge = mergeIniSettings(player, preset, nullptr);
  // Each change holds section, key, the player's values and the preset's. For a key the player
  // lacks, the old list is empty, which tells an addition from a replacement.
  EXPECT_EQ(merge.changes, (std::vector<IniSettingChange>{{"a", "K", {"1", "2"}, {"3"}},
                                                          {"a", "new", {}, {"x"}}}));
}

TEST(IniMerge, FilesWithoutSettings) {
  // It takes at least one setting line under a section header; a header alone or a commented-out
  // setting does not count.
  const std::pair<const char*, bool> rows[] = {
      {"\r\n", false},
      {"", false},
      {"k=v\r\n", false},  // no section: the engine ignores it
      {"[A]\r\n", false},
      {"[A]\r\n; k=v\r\n", false},
      {"[A]\r\nk=v\r\n", true},
      {"[ScalabilitySettings]\r\nPerfIndexValues_ResolutionQuality=100\r\n", true},
  };
  for (const auto& [bytes, settings] : rows) {
    SCOPED_TRACE(bytes);
    // value() throws if a row is refused, so each row has to be readable text, the empty file
    // included.
    EXPECT_EQ(hasIniSettings(readIniText(bytes).value()), settings);
  }
}

}  // namespace
}  // namespace larkbox
