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

// Every resource string: name, number, built-in text. A new text is one more
// line here (and its English in English.lng); then raise it with
// throw Message(res::kName, {arguments}) or show LoadResString(res::kName).
// clang-format off
#define VANTRELL_RESOURCE_STRINGS(X) \
  /* Standard dialog texts. */ \
  X(kConfirm, 1, "Confirm") \
  X(kError, 2, "Error") \
  X(kYes, 3, "&Yes") \
  X(kNo, 4, "&No") \
  X(kCancel, 5, "Cancel") \
  X(kOK, 6, "OK") \
  /* The editor's questions, captions and dialog titles. */ \
  X(kSaveQuestion, 100, "You have unsaved changes in this file. Do you want to save them now?") \
  X(kDeleteQuestion, 101, "Are you sure that you want to delete this command?") \
  X(kDuplicateQuestion, 102, "Are you sure that you want to create a duplicate of this command?\nThe command will be added to the end of the list.") \
  X(kAddCommandCaption, 103, "Add Command") \
  X(kEditCommandCaption, 104, "Edit Command") \
  X(kAddButtonCaption, 105, "&Add") \
  X(kSaveChangeButtonCaption, 106, "&Save change") \
  X(kSaveDialogTitle, 107, "Save file") \
  X(kOpenDialogTitle, 108, "Load Vantrell.cmd") \
  /* Errors. */ \
  X(kCouldNotLoadDll, 200, "Could not load dll") \
  X(kUnableToWriteTo, 201, "Unable to write to %s") \
  X(kPluginWithoutExport, 202, "The plug-in %s has no export \"%s\".") \
  X(kPluginFilterNotOnePair, 203, "The plug-in %s answers the filter \"%s\"; a plug-in must answer one \"description|pattern\" pair.") \
  X(kPluginCallFailedWith, 204, "%s: %s failed: %s") \
  X(kPluginCallFailed, 205, "%s: %s failed.") \
  X(kNoImportPlugin, 206, "No import plug-in (im_*.dll) is in the program folder, so no file can be opened.") \
  X(kNoExportPlugin, 207, "No export plug-in (ex_*.dll) is in the program folder, so the list cannot be saved.") \
  X(kNoPluginForFilter, 208, "No plug-in answers the file type chosen in the dialog.") \
  X(kImportPluginGone, 209, "The import plug-in %s that opened %s is no longer in the program folder.") \
  /* The language engine. */ \
  X(kSingleInstanceCore, 300, "Core Multi Lang is single instance class. Please use GetCorePolyglot class function to obtain an instance.") \
  X(kCoreNotAssignedForWrite, 301, "Core multi lang is not assigned") \
  X(kCoreNotAssignedForRead, 302, "Core polyglot is not assigned.") \
  X(kInvalidPropertyElement, 303, "Invalid property element: %s")
// clang-format on

namespace res {
#define VANTRELL_DECLARE_RESOURCE_STRING(name, id, text) inline constexpr ResourceString name{id, text};
VANTRELL_RESOURCE_STRINGS(VANTRELL_DECLARE_RESOURCE_STRING)
#undef VANTRELL_DECLARE_RESOURCE_STRING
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
