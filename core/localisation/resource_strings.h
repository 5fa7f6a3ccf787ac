#pragma once
// Resource strings: the program's own texts, each under a stable number that
// language files use in their section "ResourceStrings". Every text is
// fetched through LoadResString, which calls one loader held in an atomic
// function pointer: the built-in loader answers the text below, and the
// language engine swaps in its own when resource strings are translated.
//
// The numbers are part of the language file format: never renumber or reuse
// one; a new text takes a new number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

struct ResourceString {
  std::uint32_t id;
  std::string_view text;
};

namespace res {
// Standard dialog texts.
inline constexpr ResourceString kConfirm{1, "Confirm"};
inline constexpr ResourceString kError{2, "Error"};
inline constexpr ResourceString kYes{3, "&Yes"};
inline constexpr ResourceString kNo{4, "&No"};
inline constexpr ResourceString kCancel{5, "Cancel"};
inline constexpr ResourceString kOK{6, "OK"};

// The editor's questions, captions and dialog titles.
inline constexpr ResourceString kSaveQuestion{100,
                                              "You have unsaved changes in this file. Do you want to save them now?"};
inline constexpr ResourceString kDeleteQuestion{101, "Are you sure that you want to delete this command?"};
inline constexpr ResourceString kDuplicateQuestion{
    102,
    "Are you sure that you want to create a duplicate of this command?\nThe command will be added to the end of "
    "the list."};
inline constexpr ResourceString kAddCommandCaption{103, "Add Command"};
inline constexpr ResourceString kEditCommandCaption{104, "Edit Command"};
inline constexpr ResourceString kAddButtonCaption{105, "&Add"};
inline constexpr ResourceString kSaveChangeButtonCaption{106, "&Save change"};
inline constexpr ResourceString kSaveDialogTitle{107, "Save file"};
inline constexpr ResourceString kOpenDialogTitle{108, "Load Vantrell.cmd"};

// Errors.
inline constexpr ResourceString kCouldNotLoadDll{200, "Could not load dll"};
inline constexpr ResourceString kUnableToWriteTo{201, "Unable to write to %s"};
inline constexpr ResourceString kPluginWithoutExport{202, "The plug-in %s has no export \"%s\"."};
inline constexpr ResourceString kPluginFilterNotOnePair{
    203, "The plug-in %s answers the filter \"%s\"; a plug-in must answer one \"description|pattern\" pair."};
inline constexpr ResourceString kPluginCallFailedWith{204, "%s: %s failed: %s"};
inline constexpr ResourceString kPluginCallFailed{205, "%s: %s failed."};
inline constexpr ResourceString kNoImportPlugin{
    206, "No import plug-in (im_*.dll) is in the program folder, so no file can be opened."};
inline constexpr ResourceString kNoExportPlugin{
    207, "No export plug-in (ex_*.dll) is in the program folder, so the list cannot be saved."};
inline constexpr ResourceString kNoPluginForFilter{208, "No plug-in answers the file type chosen in the dialog."};
inline constexpr ResourceString kImportPluginGone{
    209, "The import plug-in %s that opened %s is no longer in the program folder."};

// The language engine.
inline constexpr ResourceString kSingleInstanceCore{
    300, "Core Multi Lang is single instance class. Please use GetCorePolyglot class function to obtain an instance."};
inline constexpr ResourceString kCoreNotAssignedForWrite{301, "Core multi lang is not assigned"};
inline constexpr ResourceString kCoreNotAssignedForRead{302, "Core polyglot is not assigned."};
inline constexpr ResourceString kInvalidPropertyElement{303, "Invalid property element: %s"};
}  // namespace res

// Every resource string of the program, in number order.
const std::vector<ResourceString>& allResourceStrings();

// The text of a resource string through the loader in place.
std::string LoadResString(const ResourceString& resource);

// The built-in text. Identifiers above 65535 never come from a language file.
std::string builtInResString(const ResourceString& resource);

using ResStringLoader = std::string (*)(const ResourceString&);
// Puts a loader in place for every later LoadResString, on any thread;
// returns the one it replaces.
ResStringLoader exchangeResStringLoader(ResStringLoader loader);

// The pattern with each "%s" replaced by the next argument (none left: empty)
// and "%%" by "%". No other directive is interpreted.
std::string formatMessage(std::string_view pattern, const std::vector<std::string>& arguments);

}  // namespace vantrell
