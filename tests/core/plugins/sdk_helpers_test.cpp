// The SDK's block helpers: layout, reference counts, copies and resizing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/vantrell_plugin.hpp"

namespace {

// A text points at its first character, with two 32-bit fields in front of it: the reference count
// 8 bytes before and the length 4 bytes before. A text of length 0 has no block at all and is
// null, which vt_text_data turns into "" for the reader.
TEST(SdkHelpers, TextBlocksHaveTheContractLayout) {
  VtText text = vt_text_new("abc", 3);
  ASSERT_NE(text, nullptr);
  std::int32_t refCount = 0;
  std::int32_t length = 0;
  std::memcpy(&refCount, text - 8, 4);
  std::memcpy(&length, text - 4, 4);
  EXPECT_EQ(refCount, 1);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(text[3], '\0');
  EXPECT_EQ(vt_text_new("x", 0), nullptr);
  EXPECT_STREQ(vt_text_data(nullptr), "");
  vt_text_release(&text);
  EXPECT_EQ(text, nullptr);
}

TEST(SdkHelpers, TheEmptyTextAndNoMemoryAreToldApart) {
  // The 1 is a marker that is never followed as a pointer; finding null afterwards shows that the
  // call wrote its result.
  VtText text = reinterpret_cast<VtText>(1);
  EXPECT_EQ(vt_text_try_new("x", 0, &text), 1);
  EXPECT_EQ(text, nullptr);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator does not answer a failed allocation with null";
#else
  // In a child whose data segment may not grow by the size asked for.
  const std::vector<char> source(64 << 20, 'a');
  // The source is filled before the fork, so the child has to allocate only the text itself: 64
  // MiB against a limit of 16 MiB. The limit ends with the child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_DATA, &limit);
    limit.rlim_cur = 16 << 20;
    ::setrlimit(RLIMIT_DATA, &limit);
    VtText big = reinterpret_cast<VtText>(1);
    const int made = vt_text_try_new(source.data(), static_cast<std::int32_t>(source.size()), &big);
    ::_exit(made == 0 && big == nullptr ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal fails as well, since WIFEXITED is false then.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no memory was reported as success";
#endif
}

TEST(SdkHelpers, ReferencesAndCopies) {
  VtText text = vt_text_from_cstr("shared");
  // This copies the pointer only, so the block needs a second reference before the first is
  // released; its count goes 1, 2, 1, 0. The copy made below has to outlive both.
  VtText second = text;
  vt_text_addref(second);
  VtText copy = vt_text_copy(text);
  vt_text_release(&text);
  EXPECT_EQ(vantrell::sdk::toString(second), "shared");
  vt_text_release(&second);
  EXPECT_EQ(vantrell::sdk::toString(copy), "shared");
  vt_text_release(&copy);

  // A constant laid out by hand: count -1, length 2, then "ok" with its closing zero from byte 8
  // on. The block lies on the stack, so a release that freed it would be an error.
  char constant[16] = {};
  const std::int32_t header[2] = {-1, 2};
  std::memcpy(constant, header, 8);
  std::memcpy(constant + 8, "ok", 3);
  VtText fixed = constant + 8;
  vt_text_addref(fixed);
  vt_text_release(&fixed);  // a constant is never released
  std::int32_t refCount = 0;
  std::memcpy(&refCount, constant, 4);
  EXPECT_EQ(refCount, -1);
}

TEST(SdkHelpers, RowArraysCopyResizeAndReleaseTheirTexts) {
  TKolommen rows = vantrell::sdk::makeRows({{"d1", "p1", ""}, {"*", "p2", "a2"}});
  ASSERT_EQ(vt_rows_count(rows), 2);
  EXPECT_EQ(rows[0][VT_PARAMETERS], nullptr);
  TKolommen copy = vt_rows_copy(rows);
  ASSERT_TRUE(vt_rows_resize(&rows, 3));
  EXPECT_EQ(vt_rows_count(rows), 3);
  // Cells of an added row start as null, which is the empty text.
  EXPECT_EQ(rows[2][VT_DESCRIPTION], nullptr);
  ASSERT_TRUE(vt_rows_resize(&rows, 1));
  EXPECT_EQ(vantrell::sdk::toRows(rows), (std::vector<vantrell::sdk::Row>{{"d1", "p1", ""}}));
  vt_rows_release(&rows);
  // The original array is gone by now, so the copy must hold its texts in its own right, untouched
  // by the resizing.
  EXPECT_EQ(vantrell::sdk::toRows(copy), (std::vector<vantrell::sdk::Row>{{"d1", "p1", ""}, {"*", "p2", "a2"}}));
  // Resizing to 0 frees the array and sets the pointer to null, so no release has to follow.
  ASSERT_TRUE(vt_rows_resize(&copy, 0));
  EXPECT_EQ(copy, nullptr);
}

TEST(SdkHelpers, ARowArrayGrowsAsRowsComeAndHandsOverExactlyItsRows) {
  vantrell::sdk::RowArray rows;
  // Odd rows get an empty program file, which is stored as null, as made[1] shows below.
  for (int i = 0; i < 200; ++i) rows.append("row " + std::to_string(i), i % 2 ? "" : "setup.exe", {});
  rows.setText(150, VT_PARAMETERS, "/S");
  vantrell::sdk::RowArray moved = std::move(rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(moved.text(199, VT_DESCRIPTION), "row 199");

  // release passes ownership to the caller, who has to free the array with vt_rows_release; the
  // RowArray is empty afterwards.
  TKolommen made = moved.release();
  ASSERT_EQ(vt_rows_count(made), 200);
  EXPECT_TRUE(moved.empty());
  EXPECT_STREQ(made[0][VT_PROGRAM_FILE], "setup.exe");
  EXPECT_EQ(made[1][VT_PROGRAM_FILE], nullptr);
  EXPECT_STREQ(made[150][VT_PARAMETERS], "/S");
  EXPECT_STREQ(made[199][VT_DESCRIPTION], "row 199");
  vt_rows_release(&made);

  EXPECT_EQ(vantrell::sdk::RowArray().release(), nullptr);
}

// Room made ahead, whether used fully, partly, beyond or not at all, never
// shows in the array handed over.
TEST(SdkHelpers, ARowArrayHandsOverOnlyItsRowsWhateverRoomWasMade) {
  const struct {
    std::size_t reserved;
    int appended;
  } cases[] = {{3, 3}, {10, 2}, {2, 70}, {5, 0}};
  for (const auto& c : cases) {
    vantrell::sdk::RowArray rows;
    rows.reserve(c.reserved);
    for (int i = 0; i < c.appended; ++i) rows.append("row " + std::to_string(i), "setup.exe", "/S");
    TKolommen made = rows.release();
    // The count follows the rows appended, not the room: 10 reserved and 2 appended give 2, and 5
    // reserved with none appended give 0.
    ASSERT_EQ(vt_rows_count(made), c.appended) << c.reserved << " reserved";
    if (c.appended > 0) {
      EXPECT_STREQ(made[c.appended - 1][VT_DESCRIPTION], ("row " + std::to_string(c.appended - 1)).c_str());
    }
    vt_rows_release(&made);
  }
  EXPECT_THROW(vantrell::sdk::RowArray().reserve(std::size_t{1} << 40), std::length_error);
}

TEST(SdkHelpers, SaveViewsSeeTheBlocksTexts) {
  TKolommen rows = vt_rows_new(2);
  rows[0][VT_DESCRIPTION] = vt_text_from_cstr("Editor");
  rows[0][VT_PARAMETERS] = vt_text_from_cstr("/S");
  rows[1][VT_DESCRIPTION] = vt_text_from_cstr("*");
  // The views point into the blocks, so they may be used only until rows is released. A cell left
  // null is seen as an empty text.
  const std::vector<vantrell::sdk::RowView> views = vantrell::sdk::toRowViews(rows);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].description, "Editor");
  EXPECT_EQ(views[0].programFile, "");
  EXPECT_EQ(views[0].parameters.data(), rows[0][VT_PARAMETERS]) << "a view, not a copy";
  EXPECT_EQ(views[1].description, "*");
  // A negative length is refused, not read.
  std::int32_t negative = -1;
  std::memcpy(rows[1][VT_DESCRIPTION] - 4, &negative, 4);
  EXPECT_THROW(vantrell::sdk::toRowViews(rows), std::runtime_error);
  std::int32_t one = 1;
  // The true length is put back before the release, so that the block is whole again when it is
  // freed.
  std::memcpy(rows[1][VT_DESCRIPTION] - 4, &one, 4);
  vt_rows_release(&rows);
}

}  // namespace
