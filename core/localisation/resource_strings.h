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
  X(kEditorsOwnFile, 210, "%s is the editor's own file, deleted at every start; the list was not saved. Choose another name or folder.") \
  /* Opening the user guide and starting the updater; the reason 214 gives is 215 or the system's own. */ \
  X(kNoProgramShowsGuide, 211, "No program on this desktop could show %s.") \
  X(kUserGuideMissing, 212, "The user guide is missing: neither %s nor %s exists.") \
  X(kHtmlGuideMissing, 213, "The user guide %s is missing, and no program on this desktop shows %s.") \
  X(kCouldNotStart, 214, "Could not start %s: %s") \
  X(kFileDoesNotExist, 215, "the file does not exist") \
  /* Why a plug-in could not be loaded or what it handed over is refused; 216 also says why a database file is not opened. */ \
  X(kNoRegularFile, 216, "it is no regular file") \
  X(kPluginCutShort, 217, "the file is cut short: it holds %s of the %s bytes the loader maps") \
  X(kLoaderGaveNoReason, 218, "unknown reason") \
  X(kNegativeTextLength, 219, "a text with a negative length crossed the plug-in boundary") \
  X(kNegativeRowCount, 220, "a row array with a negative count crossed the plug-in boundary") \
  X(kTooManyRowsForPlugin, 221, "too many rows to cross the plug-in boundary") \
  /* A file that cannot be read or replaced as it should; a last "%s" after a colon is the system's reason. */ \
  X(kNotARegularFile, 222, "%s is not a regular file.") \
  X(kFileIsReadOnly, 223, "%s is read-only.") \
  X(kCannotCreateTemporaryBeside, 224, "Cannot create a temporary file beside %s: %s") \
  X(kCannotCreateFileIn, 225, "Cannot create a file in %s: %s") \
  X(kCannotWriteFile, 226, "Cannot write %s: %s") \
  X(kCannotReplaceFile, 227, "Cannot replace %s: %s") \
  /* The language engine. */ \
  X(kSingleInstanceCore, 300, "Core Multi Lang is single instance class. Please use GetCorePolyglot class function to obtain an instance.") \
  X(kCoreNotAssignedForWrite, 301, "Core multi lang is not assigned") \
  X(kCoreNotAssignedForRead, 302, "Core polyglot is not assigned.") \
  X(kInvalidPropertyElement, 303, "Invalid property element: %s") \
  /* The program database; a last "%s" after a colon is SQLite's own message. */ \
  X(kDatabaseIsAccessFile, 400, "%s is a Microsoft Access database. Access files are not read; the program database must be an SQLite file.") \
  X(kCannotOpenDatabase, 401, "Cannot open the program database %s: %s") \
  X(kDatabaseWriteProtected, 402, "Cannot open the program database %s for writing: the file is write-protected.") \
  X(kCannotReadTable, 403, "Cannot read the table %s of %s: %s") \
  X(kCannotSearchTable, 404, "Cannot search the table %s of %s: %s") \
  X(kCannotStoreRecord, 405, "Cannot store the record in the table %s of %s: %s") \
  X(kDatabaseInUse, 406, "Another program is using the database; try again when it has finished.") \
  X(kConnectionNotOpen, 407, "The database connection is not open.") \
  X(kTableNotOpen, 408, "The table %s is not open.") \
  X(kNoSuchColumn, 409, "The table %s has no column %s.") \
  X(kNoCurrentRecord, 410, "There is no current record in the table %s.") \
  X(kNoNewRecord, 411, "No new record was started in the table %s.") \
  X(kColumnNumberedByDatabase, 412, "The column %s is numbered by the database.") \
  X(kColumnHoldsNoTexts, 413, "The column %s does not hold texts.") \
  X(kColumnHoldsNoYesNo, 414, "The column %s does not hold yes or no.") \
  X(kInvalidConnectionString, 415, "The program database cannot be opened: %s") \
  X(kRecordIgnored, 416, "the table's own rules turned the record away") \
  X(kRecordsNotNumbered, 417, "the table gives new records no number of their own") \
  X(kTableHasNoKey, 418, "it has neither row numbers nor a key that tells its records apart") \
  X(kColumnKeepsTextAsNumber, 419, "the column %s would keep the text as a number") \
  X(kRecordWouldChangeOthers, 420, "the table's own rules would change more than the one new record") \
  X(kStatementTookTooLong, 421, "the database was stopped after working too long, as the file's own rules (a computed column, a trigger, a view) can make it work without end") \
  /* The update program. */ \
  X(kNotAnInteger, 500, "'%s' is not a valid integer value") \
  X(kRefusedFileName, 501, "Refused file name \"%s\": %s") \
  X(kInfoFileNameTaken, 502, "the update-info file cannot take the name of a program or of the settings file") \
  X(kNameEmpty, 503, "the name is empty") \
  X(kAbsolutePath, 504, "absolute paths are not allowed") \
  X(kDriveLetter, 505, "drive letters are not allowed") \
  X(kNulInName, 506, "the name holds a NUL character") \
  X(kParentSegment, 507, "\"..\" segments are not allowed") \
  X(kStagingFolderName, 508, "the staging folder cannot be written") \
  X(kNameIsFolder, 509, "the name names a folder") \
  X(kOutsideProgramFolder, 510, "it would land outside the program folder") \
  X(kHttpLibraryFailed, 511, "the HTTP library could not start: %s") \
  X(kHttpStatus, 512, "%s: HTTP status %s") \
  X(kHttpRedirect, 513, "%s: %s (redirects are not followed)") \
  X(kAnswerTooLong, 514, "%s: the answer is longer than %s bytes") \
  X(kNothingReceived, 515, "%s: nothing was received for %s seconds") \
  X(kTransferFailed, 516, "%s: %s") \
  X(kNotInstalled, 517, "%s; %s was not installed") \
  X(kCryptoLibraryFailed, 518, "the cryptography library could not be initialised") \
  X(kPublicKeyMalformed, 519, "[Update] PublicKey is not the base64 of a 32-byte Ed25519 public key") \
  X(kDataAfterSignature, 520, "the update-info file holds data after its signature line") \
  X(kInfoFileNotSigned, 521, "the update-info file is not signed") \
  X(kSignatureLineMalformed, 522, "the update-info file's signature line is malformed") \
  X(kSignatureMismatch, 523, "the update-info file's signature does not match the publisher's key") \
  X(kNoSerial, 524, "the signed update-info file carries no serial number ([Version] Serial)") \
  X(kSerialLower, 525, "the update-info file's serial number %s is lower than the %s accepted before: an older release is not installed again") \
  X(kLengthMismatch, 526, "%s is %s bytes long, but %s were published; it was not installed") \
  X(kDigestMismatch, 527, "%s does not match its published SHA-256 digest; it was not installed") \
  X(kExecutableNotPublished, 528, "%s holds executable code but the update-info file publishes no length and digest for it; it was not installed") \
  X(kExecutableWithoutKey, 529, "%s holds executable code and cannot be verified without a publisher key ([Update] PublicKey); it was not installed") \
  X(kTooSlow, 530, "%s: less than %s bytes a second were received for %s seconds") \
  X(kNotRecorded, 531, "%s; the new version numbers could not be recorded, so the update was not installed") \
  X(kNotPutBack, 532, "%s; not every file could be put back (%s), so the program folder holds files of both versions: run the update again") \
  X(kNoUpdateSource, 533, "%s sets no [Update] %s, so there is no update to fetch")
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
