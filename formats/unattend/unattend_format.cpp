#include "formats/unattend/unattend_format.h"

#include <string.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <functional>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/base/ascii_case.h"
#include "core/base/atomic_file.h"
#include "core/base/batch_program_path.h"
#include "core/base/text_codec.h"
#include "core/base/text_place.h"

namespace vantrell::unattendformat {
namespace {

constexpr const char* kUnattendNamespace = "urn:schemas-microsoft-com:unattend";
constexpr const char* kWcmNamespace = "http://schemas.microsoft.com/WMIConfig/2002/State";
constexpr const char* kShellSetup = "Microsoft-Windows-Shell-Setup";
constexpr std::string_view kDriveSearchLoop = "cmd /c FOR %";

// Element names compare without their namespace prefix. Every node of a list
// is asked for its name, and most names have no prefix: one search finds
// either the colon or the end.
std::string_view localName(const pugi::xml_node& node) {
  const char* const name = node.name();
  const char* const stop = ::strchrnul(name, ':');
  if (*stop == '\0') return {name, static_cast<std::size_t>(stop - name)};
  return stop + 1;
}

// An element's name without its prefix; empty for any other node.
std::string_view elementName(const pugi::xml_node& node) {
  if (node.type() != pugi::node_element) return {};
  return localName(node);
}

bool isElementNamed(const pugi::xml_node& node, std::string_view local) { return elementName(node) == local; }

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node c : parent.children())
    if (isElementNamed(c, name)) return c;
  return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& parent, std::string_view name) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : parent.children())
    if (isElementNamed(c, name)) out.push_back(c);
  return out;
}

bool isShellSetupInOobe(const pugi::xml_node& component) {
  return localName(component) == "component" && std::string_view(component.attribute("name").value()) == kShellSetup &&
         localName(component.parent()) == "settings" &&
         std::string_view(component.parent().attribute("pass").value()) == "oobeSystem";
}

// The Shell-Setup components of the oobeSystem pass; several exist when the
// file serves more than one processor architecture.
std::vector<pugi::xml_node> shellSetupComponents(const pugi::xml_node& unattend) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node settings : children(unattend, "settings"))
    if (std::string_view(settings.attribute("pass").value()) == "oobeSystem")
      for (pugi::xml_node component : children(settings, "component"))
        if (isShellSetupInOobe(component)) out.push_back(component);
  return out;
}

// The component whose list counts: the amd64 one, else the first holding a
// list, else the first.
pugi::xml_node chosenComponent(const std::vector<pugi::xml_node>& components) {
  for (const pugi::xml_node& c : components)
    if (equalsIgnoringAsciiCase(c.attribute("processorArchitecture").value(), "amd64") &&
        child(c, "FirstLogonCommands"))
      return c;
  for (const pugi::xml_node& c : components)
    if (child(c, "FirstLogonCommands")) return c;
  for (const pugi::xml_node& c : components)
    if (equalsIgnoringAsciiCase(c.attribute("processorArchitecture").value(), "amd64")) return c;
  return components.empty() ? pugi::xml_node() : components.front();
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding the parser is to read a text in. It finds UTF-16 without a
// byte-order mark by a "<" in the first two bytes, and takes a text that
// starts with a blank for UTF-8; anything else it finds itself.
pugi::xml_encoding encodingOf(std::string_view text) {
  if (text.size() >= 2 && isXmlBlank(text[0]) && text[1] == '\0') return pugi::encoding_utf16_le;
  if (text.size() >= 2 && text[0] == '\0' && isXmlBlank(text[1])) return pugi::encoding_utf16_be;
  return pugi::encoding_auto;
}

// A text in another encoding as the parser reads it, in UTF-8, where the
// offsets it reports count; as it stands when that is not at hand.
std::string asParsed(std::string_view text, pugi::xml_encoding encoding) {
  if (encoding == pugi::encoding_utf16_le || encoding == pugi::encoding_utf16_be)
    return utf16ToUtf8(text.substr(0, text.size() & ~std::size_t{1}), encoding == pugi::encoding_utf16_be)
        .value_or(std::string(text));
  if (encoding == pugi::encoding_utf32_le || encoding == pugi::encoding_utf32_be)
    return utf32ToUtf8(text.substr(0, text.size() & ~std::size_t{3}), encoding == pugi::encoding_utf32_be)
        .value_or(std::string(text));
  return encoding == pugi::encoding_latin1 ? latin1ToUtf8(text) : std::string(text);
}

// A text that is no XML, with the place where the parser stopped. The reader
// parses in place, which overwrites line feeds, so the line and column are
// found later in the text as written; what() is the message without them.
class SyntaxError : public std::runtime_error {
 public:
  explicit SyntaxError(const pugi::xml_parse_result& result)
      : std::runtime_error(std::string("Not an answer file: ") + result.description()),
        offset_(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0))),
        encoding_(result.encoding) {}

  // The offset counts in the text as the parser read it, its byte-order
  // mark included, which takes no column.
  std::string placedIn(std::string_view asWritten) const {
    const std::string parsed = encoding_ == pugi::encoding_utf8 ? std::string() : asParsed(asWritten, encoding_);
    std::string_view text = encoding_ == pugi::encoding_utf8 ? asWritten : std::string_view(parsed);
    std::size_t offset = offset_;
    if (text.starts_with("\xEF\xBB\xBF") && offset >= 3) {
      text.remove_prefix(3);
      offset -= 3;
    }
    return std::string(what()) + " (" + lineAndColumn(text, offset) + ")";
  }

 private:
  std::size_t offset_;
  pugi::xml_encoding encoding_;
};

// Writing into a file keeps all of it; reading needs its elements and texts,
// and keeps an element's text in the element itself.
constexpr unsigned kKeepEverything = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                                     pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;
constexpr unsigned kElementsAndTexts = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// Blanks between elements are left out of the tree read, which saves a node
// per line break; but beside a CDATA section or a comment they may be part
// of a text (<![CDATA[a]]> <![CDATA[b]]>), so a file whose commands hold
// texts in parts is read again with all its blanks.
constexpr unsigned kElementsTextsAndBlanks =
    (kElementsAndTexts & ~pugi::parse_ws_pcdata_single) | pugi::parse_ws_pcdata;

// A tree of its own, which outlives the text.
pugi::xml_document parse(std::string_view text, unsigned options) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, encodingOf(text));
  if (!result) throw std::runtime_error(SyntaxError(result).placedIn(text));
  return document;
}

// A tree made in the text itself, which saves copying a large file once more;
// the text must outlive the tree.
void parseInPlace(pugi::xml_document& document, std::string& text, unsigned options) {
  const pugi::xml_parse_result result =
      document.load_buffer_inplace(text.data(), text.size(), options, encodingOf(text));
  if (!result) throw SyntaxError(result);
}

// ---- writing ----

// Characters as Windows counts them: UTF-16 code units.
std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

void requireTextFor(std::string_view text, std::size_t maxLength, const std::string& what) {
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t')
      throw std::runtime_error(what + " holds a line break or control character, which an answer file cannot hold.");
  if (text.find("\xEF\xBF\xBE") != std::string_view::npos || text.find("\xEF\xBF\xBF") != std::string_view::npos)
    throw std::runtime_error(what + " holds U+FFFE or U+FFFF, which an answer file cannot hold.");
  if (utf16Length(text) > maxLength)
    throw std::runtime_error(what + " is " + std::to_string(utf16Length(text)) +
                             " characters long; an answer file allows at most " + std::to_string(maxLength) + ".");
}

std::string replacedIgnoringCase(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at =
                                [&] {
                                  for (std::size_t i = at; i + from.size() <= text.size(); ++i)
                                    if (equalsIgnoringAsciiCase(std::string_view(text).substr(i, from.size()), from))
                                      return i;
                                  return std::string::npos;
                                }()) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The letter of the drive search's loop variable: D, unless the rest holds
// what cmd takes for a reference to it ("%D", or "%~" and modifiers): cmd
// puts the drive in there too, and a folder named "100%Done" was looked for
// as "100CDone" on drive C. Then a letter the rest does not hold.
std::optional<char> searchLetter(std::string_view rest) {
  if (rest.find("%D") == std::string_view::npos && rest.find("%~") == std::string_view::npos) return 'D';
  return loopLetterNotIn(rest);
}

std::string driveSearchStart(char letter) {
  return std::string(kDriveSearchLoop) + letter +
         " IN (C D E F G H I J K L M N O P Q R S T U V W X Y Z) DO IF EXIST \"%" + letter + ":";
}

// The command that finds the drive of a %cdrom%-style Program Path, or
// nothing, by the batch files' rule. It runs from the command line, where
// the rest's %VARIABLE% references expand and any other percent sign stays.
// Throws when the rest leaves the loop no letter of its own.
std::optional<std::string> driveSearch(std::string_view programPath) {
  const std::string_view variable = driveVariable(programPath);
  if (variable.empty()) return std::nullopt;
  const std::string_view rest = programPath.substr(variable.size() + 2);
  if (rest.find('"') != std::string_view::npos) return std::nullopt;
  const std::optional<char> letter = searchLetter(rest);
  if (!letter) throw std::runtime_error(std::string(kNoLoopLetter));
  return driveSearchStart(*letter) + std::string(rest) + "\" SETX " + std::string(variable) + " %" + *letter + ": /M";
}

struct Command {
  std::string commandLine;
  std::string description;
};

std::vector<Command> commandsOf(const sdk::DocumentView& document) {
  const std::string programPath = toUtf8(document.programPath);
  requireTextFor(programPath, kMaxCommandLineLength, "The program path");
  std::vector<Command> commands;
  if (auto search = driveSearch(programPath)) {
    std::string description = "Find the drive of " + programPath.substr(0, programPath.find('%', 1) + 1);
    requireTextFor(*search, kMaxCommandLineLength, "The drive search's command line");
    requireTextFor(description, kMaxDescriptionLength, "The drive search's description");
    commands.push_back(Command{std::move(*search), std::move(description)});
  }
  std::string entryDescription;
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    const sdk::RowView& row = document.rows[i];
    if (row.description != "*") entryDescription = toUtf8(row.description);
    std::string line = toUtf8(row.programFile);
    if (!row.parameters.empty()) line.append(" ").append(toUtf8(row.parameters));
    line = replacedIgnoringCase(std::move(line), "%PP%", programPath);
    const std::string what = "Command " + std::to_string(i + 1);
    requireTextFor(line, kMaxCommandLineLength, what + "'s command line");
    requireTextFor(entryDescription, kMaxDescriptionLength, what + "'s description");
    commands.push_back(Command{std::move(line), entryDescription});
  }
  if (commands.size() > kMaxCommands)
    throw std::runtime_error(
        "This list makes " + std::to_string(commands.size()) + " first-logon commands; an answer file allows at most " +
        std::to_string(kMaxCommands) + ". Command " +
        std::to_string(document.rows.size() - (commands.size() - kMaxCommands) + 1) + " is the first one too many.");
  return commands;
}

// A prefix an attribute name can start with: a file may declare one that
// is not (xmlns:7cm), and attributes written with it would not read back.
bool isPrefixName(std::string_view prefix) {
  const auto letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  if (prefix.empty() || !(letter(prefix[0]) || prefix[0] == '_' || static_cast<unsigned char>(prefix[0]) >= 0x80))
    return false;
  return std::ranges::all_of(prefix, [&](unsigned char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c >= 0x80;
  });
}

// The prefix bound to the wcm namespace where the node sits, or none. The
// nearest declaration of a prefix holds: one an element further in binds
// to another namespace hides the one further out.
std::optional<std::string> wcmPrefix(pugi::xml_node node) {
  std::set<std::string_view> hidden;
  for (; node; node = node.parent())
    for (pugi::xml_attribute a : node.attributes()) {
      const std::string_view name = a.name();
      if (!name.starts_with("xmlns:") || !hidden.insert(name.substr(6)).second) continue;
      if (std::string_view(a.value()) == kWcmNamespace && isPrefixName(name.substr(6)))
        return std::string(name.substr(6));
    }
  return std::nullopt;
}

// Binds the wcm namespace on an element to a prefix it does not declare yet
// (a file may declare "wcm" there for another namespace, or misspell it).
std::string declareWcmPrefix(pugi::xml_node element) {
  std::string prefix = "wcm";
  for (int n = 1; element.attribute(("xmlns:" + prefix).c_str()); ++n) prefix = "wcm" + std::to_string(n);
  element.append_attribute(("xmlns:" + prefix).c_str()) = kWcmNamespace;
  return prefix;
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\n") == std::string_view::npos; }

// The blanks a node's line starts with: those after the last line break of
// the blank text before it; none where it does not start a line.
std::string indentOf(const pugi::xml_node& node) {
  const pugi::xml_node before = node.previous_sibling();
  if (!before || before.type() != pugi::node_pcdata || !isBlank(before.value())) return {};
  const std::string_view text = before.value();
  const auto lineBreak = text.rfind('\n');
  return lineBreak == std::string_view::npos ? std::string() : std::string(text.substr(lineBreak + 1));
}

// How much further in the children of an element stand than the element: as
// the file has it, else two blanks.
std::string stepInside(const pugi::xml_node& element) {
  const std::string own = indentOf(element);
  const std::string outer = indentOf(element.parent());
  if (own.size() > outer.size() && own.starts_with(outer)) return own.substr(outer.size());
  return "  ";
}

pugi::xml_node insertBlank(pugi::xml_node parent, pugi::xml_node before, const std::string& blank) {
  pugi::xml_node text =
      before ? parent.insert_child_before(pugi::node_pcdata, before) : parent.append_child(pugi::node_pcdata);
  text.set_value(blank.c_str());
  return text;
}

// The blank text an element closes on, on a line of its own: the file's,
// else made.
pugi::xml_node closingLineOf(pugi::xml_node element) {
  const pugi::xml_node last = element.last_child();
  if (last && last.type() == pugi::node_pcdata && isBlank(last.value()) &&
      std::string_view(last.value()).find('\n') != std::string_view::npos)
    return last;
  return insertBlank(element, {}, "\n" + indentOf(element));
}

// A new element, last in the one it goes into, on a line of its own one step
// further in, and in the namespace of that element: with its prefix, if it
// has one. The file's own blanks are kept as they are, so new elements bring
// theirs.
std::string nameInside(const pugi::xml_node& parent, std::string_view local) {
  const std::string_view name = parent.name();
  return std::string(name.substr(0, name.size() - localName(parent).size())) + std::string(local);
}

pugi::xml_node appendElement(pugi::xml_node parent, std::string_view local) {
  const pugi::xml_node closingLine = closingLineOf(parent);
  insertBlank(parent, closingLine, "\n" + indentOf(parent) + stepInside(parent));
  return parent.insert_child_before(nameInside(parent, local).c_str(), closingLine);
}

// The same just before one of its children, on that child's line, which then
// gets a line of its own with the same indent.
pugi::xml_node insertElementBefore(pugi::xml_node parent, pugi::xml_node next, std::string_view local) {
  const std::string indent = indentOf(next);
  const pugi::xml_node element = parent.insert_child_before(nameInside(parent, local).c_str(), next);
  if (next.previous_sibling().previous_sibling().type() == pugi::node_pcdata) insertBlank(parent, next, "\n" + indent);
  return element;
}

// XML text of a command's texts: what the library escapes in an element's text.
void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

// How the list's commands are written: on lines of their own, one and two
// steps further in than the list, with the list's prefix, and the prefix of
// the wcm namespace (declared on the list where none is in scope).
struct CommandsLayout {
  std::string prefix;
  std::string action;
  std::string commandLine;
  std::string fieldLine;
};

CommandsLayout layoutOf(pugi::xml_node list) {
  const std::optional<std::string> bound = wcmPrefix(list);
  const std::string_view name = list.name();
  const std::string step = stepInside(list);
  CommandsLayout layout{std::string(name.substr(0, name.size() - localName(list).size())),
                        (bound ? *bound : declareWcmPrefix(list)) + ":action", "\n" + indentOf(list) + step, ""};
  layout.fieldLine = layout.commandLine + step;
  return layout;
}

// The commands as XML text. Written as text rather than as nodes of the
// tree: thousands of small nodes and their blanks cost more than all the
// rest of a save.
void appendCommands(std::string& out, const CommandsLayout& layout, const std::vector<Command>& commands) {
  const std::string& p = layout.prefix;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    out += layout.commandLine + "<" + p + "SynchronousCommand " + layout.action + "=\"add\">";
    out += layout.fieldLine + "<" + p + "Order>" + std::to_string(i + 1) + "</" + p + "Order>";
    out += layout.fieldLine + "<" + p + "CommandLine>";
    appendEscaped(out, commands[i].commandLine);
    out += "</" + p + "CommandLine>" + layout.fieldLine + "<" + p + "Description>";
    appendEscaped(out, commands[i].description);
    out += "</" + p + "Description>" + layout.commandLine + "</" + p + "SynchronousCommand>";
  }
}

// Where the commands go: an empty element last in the list, before the line
// the list closes on. The text written is looked up for it, and the
// commands put in its place.
pugi::xml_node placeForCommands(pugi::xml_node list) {
  return list.insert_child_before("vantrell-commands", closingLineOf(list));
}

pugi::xml_node newComponent(pugi::xml_node settings, const std::string& architecture) {
  pugi::xml_node component = appendElement(settings, "component");
  component.append_attribute("name") = kShellSetup;
  component.append_attribute("processorArchitecture") = architecture.c_str();
  component.append_attribute("publicKeyToken") = "31bf3856ad364e35";
  component.append_attribute("language") = "neutral";
  component.append_attribute("versionScope") = "nonSxS";
  if (!wcmPrefix(settings)) component.append_attribute("xmlns:wcm") = kWcmNamespace;
  return component;
}

// Setup applies only the components made for the architecture it installs,
// so a component added to a file is made for the file's: amd64 where any of
// its components is, or none names one; else that of the first that names one.
std::string architectureOf(pugi::xml_node unattend) {
  std::string named;
  for (pugi::xml_node settings : children(unattend, "settings"))
    for (pugi::xml_node component : children(settings, "component")) {
      const std::string_view architecture = component.attribute("processorArchitecture").value();
      if (equalsIgnoringAsciiCase(architecture, "amd64")) return "amd64";
      if (named.empty()) named = architecture;
    }
  return named.empty() ? "amd64" : named;
}

// Where the list goes in an existing file, made when missing.
pugi::xml_node listParent(pugi::xml_node unattend) {
  if (pugi::xml_node component = chosenComponent(shellSetupComponents(unattend))) return component;
  pugi::xml_node oobe;
  for (pugi::xml_node settings : children(unattend, "settings"))
    if (std::string_view(settings.attribute("pass").value()) == "oobeSystem") oobe = settings;
  if (!oobe) {
    // The offline image an answer file names comes after all its settings.
    pugi::xml_node image;
    for (pugi::xml_node node : unattend.children())
      if (node.type() == pugi::node_element && localName(node) == "offlineImage") {
        image = node;
        break;
      }
    oobe = image ? insertElementBefore(unattend, image, "settings") : appendElement(unattend, "settings");
    oobe.append_attribute("pass") = "oobeSystem";
  }
  return newComponent(oobe, architectureOf(unattend));
}

// A declaration after a comment is refused by strict parsers; it goes first.
void declarationFirstAsUtf8(pugi::xml_document& document) {
  for (pugi::xml_node node : document.children())
    if (node.type() == pugi::node_declaration) {
      if (node != document.first_child()) document.prepend_move(node);
      if (node.attribute("encoding")) node.attribute("encoding") = "utf-8";
      return;
    }
  pugi::xml_node declaration = document.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
}

// The library's output appended to a string, which it then needs no copy of.
// The library writes a carriage return in a text as it is, which the next
// reader would take for a line end; only texts can hold one (see
// withoutRawReturns), so each is written as a character reference.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    std::string_view chunk(static_cast<const char*>(data), size);
    for (auto cr = chunk.find('\r'); cr != std::string_view::npos; cr = chunk.find('\r')) {
      out_.append(chunk.substr(0, cr)).append("&#13;");
      chunk.remove_prefix(cr + 1);
    }
    out_.append(chunk);
  }

 private:
  std::string& out_;
};

// A file nested this deep is no answer file.
constexpr int kMaxDepth = 256;

// Readies a parsed file for writing: refuses one nested too deep, and ends
// the lines of comments, CDATA sections, processing instructions and the
// document type with line feeds. These cannot hold a character reference,
// and every reader takes a carriage return in them for a line end anyway, so
// every carriage return left is in a text (see StringWriter).
void readyForWriting(pugi::xml_document& xml) {
  struct Walker : pugi::xml_tree_walker {
    int deepest = 0;
    bool for_each(pugi::xml_node& node) override {
      deepest = std::max(deepest, depth() + 1);
      const pugi::xml_node_type type = node.type();
      const bool markup =
          type == pugi::node_comment || type == pugi::node_cdata || type == pugi::node_pi || type == pugi::node_doctype;
      if (markup && std::string_view(node.value()).find('\r') != std::string_view::npos) {
        std::string value;
        for (const char* c = node.value(); *c; ++c) {
          if (*c != '\r')
            value += *c;
          else if (c[1] != '\n')
            value += '\n';
        }
        node.set_value(value.c_str());
      }
      return true;
    }
  } walker;
  xml.traverse(walker);
  if (walker.deepest > kMaxDepth)
    throw std::runtime_error("The answer file is nested " + std::to_string(walker.deepest) + " levels deep; at most " +
                             std::to_string(kMaxDepth) + " can be written. It was left as it is.");
}

// Whether the text holds a reference to an entity other than XML's own five
// (&amp; &lt; &gt; &quot; &apos;) and character references.
bool refersToOtherEntities(std::string_view text) {
  for (auto at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    if (rest.starts_with('#')) continue;
    const bool own =
        std::ranges::none_of(std::initializer_list<std::string_view>{"amp;", "lt;", "gt;", "quot;", "apos;"},
                             [&](std::string_view known) { return rest.starts_with(known); });
    if (own) return true;
  }
  return false;
}

// Whether a text or attribute of the file refers to an entity the file does
// not declare: one from a file of declarations its document type names,
// which is never read, or one declared nowhere. The parser leaves such a
// reference as text, and writing it back would turn it into plain text; so
// the file is read once more with its references as written (comments and
// CDATA sections hold none).
bool refersToUndeclaredEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return false;
  pugi::xml_document raw;
  if (!raw.load_buffer(text.data(), text.size(), kKeepEverything & ~pugi::parse_escapes, encodingOf(text)))
    return false;
  struct Walker : pugi::xml_tree_walker {
    bool found = false;
    bool for_each(pugi::xml_node& node) override {
      found = (node.type() == pugi::node_pcdata && refersToOtherEntities(node.value())) ||
              std::ranges::any_of(node.attributes(),
                                  [](const pugi::xml_attribute& a) { return refersToOtherEntities(a.value()); });
      return !found;
    }
  } walker;
  raw.traverse(walker);
  return walker.found;
}

// The encoding a file's declaration names, or "" when it names none.
std::string_view declaredEncoding(const pugi::xml_document& xml) {
  for (pugi::xml_node node : xml.children())
    if (node.type() == pugi::node_declaration) return node.attribute("encoding").value();
  return {};
}

// An existing file's tree. The parser reads UTF-16, UTF-32 and Latin-1 as
// such and any other text as UTF-8. A text in the Windows code page (declared
// so, or declaring nothing while being no UTF-8) is decoded first; one in any
// other 8-bit encoding is refused, as its other texts would come out garbled,
// and so is one that declares nothing and mixes UTF-8 with other bytes.
// A document type that declares entities is refused too: the references to
// them would be written back as plain text.
pugi::xml_document parseExisting(std::string_view existing) {
  pugi::xml_document xml;
  const pugi::xml_parse_result result =
      xml.load_buffer(existing.data(), existing.size(), kKeepEverything, encodingOf(existing));
  if (!result) throw std::runtime_error(SyntaxError(result).placedIn(existing));
  std::string decoded;
  if (result.encoding == pugi::encoding_utf8 && !isValidUtf8(existing)) {
    const std::string_view declared = declaredEncoding(xml);
    if (equalsIgnoringAsciiCase(declared, "utf-8") || equalsIgnoringAsciiCase(declared, "utf8"))
      throw std::runtime_error("The answer file declares the encoding " + std::string(declared) +
                               " but holds bytes that are no UTF-8. It was left as it is.");
    if (!declared.empty() && !equalsIgnoringAsciiCase(declared, "windows-1252") &&
        !equalsIgnoringAsciiCase(declared, "cp1252"))
      throw std::runtime_error("The answer file is written in the encoding " + std::string(declared) +
                               ", in which its other texts could not be kept. It was left as it is.");
    if (declared.empty() && holdsUtf8BeyondAscii(existing))
      throw std::runtime_error(
          "The answer file holds texts in UTF-8 and others in another encoding, which could not all be kept. It was "
          "left as it is.");
    decoded = toUtf8(existing);
    existing = decoded;
    xml = parse(existing, kKeepEverything);
  }
  for (pugi::xml_node node : xml.children())
    if (node.type() == pugi::node_doctype && std::string_view(node.value()).find("<!ENTITY") != std::string_view::npos)
      throw std::runtime_error(
          "The answer file declares entities of its own, which could not be kept. It was left as it is.");
  if (refersToUndeclaredEntities(existing))
    throw std::runtime_error(
        "The answer file refers to entities it does not declare, which could not be kept. It was left as it is.");
  readyForWriting(xml);
  return xml;
}

// ---- reading ----

pugi::xml_node listToRead(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  if (localName(root) == "FirstLogonCommands") return root;
  if (localName(root) != "unattend")
    throw std::runtime_error("Not an answer file: its root element is <" + std::string(root.name()) +
                             ">, not <unattend> or <FirstLogonCommands>.");
  return child(chosenComponent(shellSetupComponents(root)), "FirstLogonCommands");
}

// Whether a name is `text`. The loop stops at the name's end, and the
// compiler unrolls it for a literal: the reader compares every name in the
// list, where a call for each would cost more than the comparing.
template <std::size_t N>
bool isNamed(const char* name, const char (&text)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (name[i] != text[i]) return false;
  return true;
}

// The same without a namespace prefix, looked for only when the whole name
// differs: nearly every name of a command list has none. In the tree made
// for reading only elements have names.
template <std::size_t N>
bool hasLocalName(const pugi::xml_node& node, const char (&local)[N]) {
  const char* const name = node.name();
  if (isNamed(name, local)) return true;
  const char* const colon = std::strchr(name, ':');
  return colon && isNamed(colon + 1, local);
}

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t programLength(std::string_view command) {
  if (command.starts_with('"')) {
    const auto close = command.find('"', 1);
    if (close != std::string_view::npos && (close + 1 == command.size() || command[close + 1] == ' ')) return close + 1;
  }
  return std::min(command.find(' '), command.size());
}

// The Program Path a drive-search command was written for, or none.
std::optional<std::string> programPathOfDriveSearch(std::string_view command) {
  if (!command.starts_with(kDriveSearchLoop) || command.size() <= kDriveSearchLoop.size()) return std::nullopt;
  const char letter = command[kDriveSearchLoop.size()];
  const std::string start = driveSearchStart(letter);
  const std::string end = std::string(" %") + letter + ": /M";
  if (!command.starts_with(start)) return std::nullopt;
  std::string_view line = command;
  line.remove_prefix(start.size());
  const auto quote = line.find("\" SETX ");
  if (quote == std::string_view::npos || !line.ends_with(end)) return std::nullopt;
  const std::string_view rest = line.substr(0, quote);
  const std::string_view variable = line.substr(quote + 7, line.size() - quote - 7 - end.size());
  if (variable.empty() || variable.find(' ') != std::string_view::npos) return std::nullopt;
  if (searchLetter(rest) != letter) return std::nullopt;
  std::string programPath = "%" + std::string(variable) + "%" + std::string(rest);
  if (driveSearch(programPath) != command) return std::nullopt;
  return programPath;
}

// An entry a later answer file uses to take a command away is no command.
// The value is looked at first: it is short, and "add" on nearly every entry.
bool isRemoval(const pugi::xml_node& command) {
  for (pugi::xml_attribute a = command.first_attribute(); a; a = a.next_attribute()) {
    const char first = static_cast<char>(a.value()[0] | 0x20);
    if (first != 'r' && first != 'd') continue;
    const std::string_view value = a.value();
    if (!equalsIgnoringAsciiCase(value, "remove") && !equalsIgnoringAsciiCase(value, "delete")) continue;
    const std::string_view name = a.name();
    if (name == "action" || name.ends_with(":action")) return true;
  }
  return false;
}

// A field of a command as the walk over its list met it: the element, its
// own text, and whether the text goes on in parts (around CDATA sections
// and comments) below it.
struct FieldFound {
  pugi::xml_node element;
  const char* text = "";
  bool inParts = false;
};

// A command's first Order, CommandLine and Description.
struct CommandFound {
  FieldFound order;
  FieldFound commandLine;
  FieldFound description;
};

FieldFound* fieldNamed(CommandFound& command, const char* local) {
  switch (local[0]) {
    case 'O':
      return isNamed(local, "Order") ? &command.order : nullptr;
    case 'C':
      return isNamed(local, "CommandLine") ? &command.commandLine : nullptr;
    case 'D':
      return isNamed(local, "Description") ? &command.description : nullptr;
    default:
      return nullptr;
  }
}

// The commands of a list, found in one walk over it. The parser steps
// through its own tree inside the walk; stepping from outside costs a call
// for every child, sibling and check of a node, which took most of the
// reading's time after the parse.
class CommandsWalk final : public pugi::xml_tree_walker {
 public:
  std::vector<CommandFound> commands;

  bool for_each(pugi::xml_node& node) override {
    const int level = depth();
    if (level == 0) {
      inCommand_ = hasLocalName(node, "SynchronousCommand") && !isRemoval(node);
      if (inCommand_) commands.emplace_back();
      field_ = nullptr;
    } else if (level == 1) {
      field_ = inCommand_ ? firstFieldNamed(node) : nullptr;
      if (field_) {
        field_->element = node;
        field_->text = node.value();
      }
    } else if (field_) {
      field_->inParts = true;
    }
    return true;
  }

 private:
  FieldFound* firstFieldNamed(const pugi::xml_node& node) {
    const char* const name = node.name();
    FieldFound* field = fieldNamed(commands.back(), name);
    if (const char* colon = field ? nullptr : std::strchr(name, ':')) field = fieldNamed(commands.back(), colon + 1);
    return field && !field->element ? field : nullptr;
  }

  bool inCommand_ = false;
  FieldFound* field_ = nullptr;
};

// Commands without a readable Order run after the numbered ones, in file order.
// An Order is a small number; anything else is read as the C library reads it.
long orderOf(const char* text) {
  long small = 0;
  const char* digit = text;
  for (; *digit >= '0' && *digit <= '9' && digit - text < 9; ++digit) small = small * 10 + (*digit - '0');
  if (*digit == '\0' && digit != text) return small;
  const std::string copy(trimmed(text));
  char* end = nullptr;
  const long value = std::strtol(copy.c_str(), &end, 10);
  return copy.empty() || *end != '\0' ? std::numeric_limits<long>::max() : value;
}

// A name for the place that the text does not hold: "vantrell-commands-"
// and a number longer than any that follows those words in it.
std::string unusedPlaceName(std::string_view text) {
  constexpr std::string_view kStem = "vantrell-commands-";
  std::size_t longest = 0;
  for (auto at = text.find(kStem); at != std::string_view::npos; at = text.find(kStem, at + 1)) {
    const std::string_view after = text.substr(at + kStem.size());
    longest = std::max(longest, std::min(after.find_first_not_of("0123456789"), after.size()));
  }
  return std::string(kStem) + std::string(longest + 1, '1');
}

// The tree as text, with the place for the commands in it once: when the
// file holds text like it, the place is renamed once and printed again.
std::pair<std::string, std::size_t> textWithPlace(const pugi::xml_document& xml, pugi::xml_node place,
                                                  std::size_t sizeHint) {
  for (;;) {
    std::string tree;
    tree.reserve(sizeHint);
    StringWriter writer(tree);
    // The file's own blanks are in the tree; the parser keeps none between
    // the document's top nodes, so each goes on a line of its own.
    for (pugi::xml_node node : xml.children()) {
      node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
      writer.write("\n", 1);
    }
    const std::string mark = "<" + std::string(place.name()) + "/>";
    const auto at = tree.find(mark);
    if (at != std::string::npos && tree.find(mark, at + 1) == std::string::npos) {
      tree.erase(at, mark.size());
      return {std::move(tree), at};
    }
    place.set_name(unusedPlaceName(tree).c_str());
  }
}

// Whether a file's line breaks are carriage return and line feed: its first
// one is, in UTF-8 or either UTF-16.
bool breaksLinesWithCrLf(std::string_view file) {
  const auto feed = file.find('\n');
  if (feed == std::string_view::npos) return false;
  return (feed >= 1 && file[feed - 1] == '\r') || (feed >= 2 && file[feed - 2] == '\r' && file[feed - 1] == '\0');
}

// The parser reads every line break as a line feed, which XML makes of
// each; a file written with carriage returns gets them back before each.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (auto feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
    out.append(text.substr(0, feed)).append("\r\n");
    text.remove_prefix(feed + 1);
  }
  return out.append(text);
}

}  // namespace

// Whether a file holds no more than blanks, with or without a byte-order
// mark, in UTF-8 or either UTF-16: what an editor or a shell's redirection
// leaves of a file made empty, to be written as a new one.
bool holdsOnlyBlanks(std::string_view file) {
  const bool bigEndian = file.starts_with("\xFE\xFF");
  if (file.starts_with("\xFF\xFE") || bigEndian) {
    if (file.size() % 2 != 0) return false;
    for (std::size_t at = 2; at < file.size(); at += 2)
      if (file[bigEndian ? at : at + 1] != '\0' || !isXmlBlank(file[bigEndian ? at + 1 : at])) return false;
    return true;
  }
  if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
  return file.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string write(const sdk::DocumentView& document, std::string_view existing) {
  const std::vector<Command> commands = commandsOf(document);
  pugi::xml_document xml;
  pugi::xml_node list;
  if (holdsOnlyBlanks(existing)) {
    pugi::xml_node unattend = xml.append_child("unattend");
    unattend.append_attribute("xmlns") = kUnattendNamespace;
    pugi::xml_node settings = appendElement(unattend, "settings");
    settings.append_attribute("pass") = "oobeSystem";
    list = appendElement(newComponent(settings, "amd64"), "FirstLogonCommands");
  } else {
    xml = parseExisting(existing);
    pugi::xml_node root = xml.document_element();
    if (localName(root) == "FirstLogonCommands") {
      list = root;
    } else if (localName(root) == "unattend") {
      pugi::xml_node parent = listParent(root);
      list = child(parent, "FirstLogonCommands");
      if (!list) list = appendElement(parent, "FirstLogonCommands");
    } else {
      throw std::runtime_error("The file is not an answer file (its root element is <" + std::string(root.name()) +
                               ">); it was left as it is.");
    }
    // The old commands go with the line each stood on; text that is no
    // blank has no place in the list.
    for (pugi::xml_node old = list.first_child(); old;) {
      pugi::xml_node next = old.next_sibling();
      const bool text = old.type() == pugi::node_pcdata;
      if (isElementNamed(old, "SynchronousCommand") || (text && !isBlank(old.value()))) {
        const pugi::xml_node before = old.previous_sibling();
        if (before && before.type() == pugi::node_pcdata && isBlank(before.value())) list.remove_child(before);
        list.remove_child(old);
      }
      old = next;
    }
  }
  const CommandsLayout layout = layoutOf(list);
  const pugi::xml_node place = placeForCommands(list);
  declarationFirstAsUtf8(xml);
  const auto [tree, at] = textWithPlace(xml, place, existing.size() + 1024);
  std::string out;
  out.reserve(tree.size() + 256 * commands.size());
  out.append(tree, 0, at);
  appendCommands(out, layout, commands);
  out.append(tree, at);
  return breaksLinesWithCrLf(existing) ? withCrLf(out) : out;
}

namespace {

// What a text read may need beyond taking it as it stands, found in one
// pass over it: a line break, an ampersand (an entity left unread) or a
// byte beyond ASCII (a text to be checked as UTF-8). Most texts need none,
// and a search for each would cost three calls per text.
struct TextMarks {
  bool lineBreak = false;
  bool ampersand = false;
  bool beyondAscii = false;
};

TextMarks marksOf(std::string_view text) {
  TextMarks marks;
  if (text.size() < 16) {
    for (const char c : text) {
      marks.lineBreak = marks.lineBreak || c == '\n';
      marks.ampersand = marks.ampersand || c == '&';
      marks.beyondAscii = marks.beyondAscii || static_cast<unsigned char>(c) >= 0x80;
    }
    return marks;
  }
  using Bytes = signed char __attribute__((vector_size(16)));
  Bytes lineBreaks{};
  Bytes ampersands{};
  Bytes all{};
  const auto take = [&](const char* at) {
    Bytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    lineBreaks |= bytes == '\n';
    ampersands |= bytes == '&';
    all |= bytes;
  };
  const char* at = text.data();
  const char* const end = at + text.size();
  for (; end - at >= 16; at += 16) take(at);
  // The last few bytes in the one load that ends with them.
  if (at != end) take(end - 16);
  const auto anyOf = [](Bytes bytes, std::uint64_t mask) {
    std::uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    return ((halves[0] | halves[1]) & mask) != 0;
  };
  marks.lineBreak = anyOf(lineBreaks, ~std::uint64_t{0});
  marks.ampersand = anyOf(ampersands, ~std::uint64_t{0});
  marks.beyondAscii = anyOf(all, 0x8080808080808080u);
  return marks;
}

// Whether a text read holds what looks like a reference to an entity
// (&name;): the parser leaves one to an entity it does not know as it stands.
bool looksLikeEntityReference(std::string_view text) {
  const auto isNameByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '.' || c == '-';
  };
  for (auto at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && isNameByte(text[end])) ++end;
    if (end > at + 1 && end < text.size() && text[end] == ';') return true;
  }
  return false;
}

// A text that is no UTF-8 is read in the Windows code page, which a file
// declaring nothing or UTF-8 may hold texts in; one declaring another
// encoding is written in that, and its commands would come out garbled.
void requireWindowsCodePage(std::string_view text) {
  pugi::xml_document xml;
  xml.load_buffer(text.data(), text.size(), pugi::parse_declaration, encodingOf(text));
  const std::string_view declared = declaredEncoding(xml);
  if (declared.empty() || equalsIgnoringAsciiCase(declared, "utf-8") ||
      equalsIgnoringAsciiCase(declared, "windows-1252") || equalsIgnoringAsciiCase(declared, "cp1252"))
    return;
  throw std::runtime_error("The answer file is written in the encoding " + std::string(declared) +
                           ", in which its commands could not be read.");
}

// The commands of the text, which asWritten gives; none when a text in
// parts was met in a tree read without its blanks.
std::optional<sdk::LoadedDocument> rowsOf(const std::function<std::string()>& asWritten, unsigned options) {
  std::string text = asWritten();
  pugi::xml_document xml;
  parseInPlace(xml, text, options);
  bool partsWithoutBlanks = false;
  struct Found {
    long order;
    std::string_view commandLine;
    std::string_view description;
  };
  // Texts made here stay here, where references to them stay valid: an
  // element's text in parts (around CDATA sections and comments), and a
  // text of a file that claims UTF-8 but holds other bytes, read as
  // Windows-1252. Every text ends in a zero byte.
  std::forward_list<std::string> made;
  const auto textOf = [&](const FieldFound& field) -> std::string_view {
    if (!field.inParts) return field.text;
    partsWithoutBlanks = partsWithoutBlanks || options != kElementsTextsAndBlanks;
    std::string& joined = made.emplace_front(field.text);
    for (pugi::xml_node part = field.element.first_child(); part; part = part.next_sibling())
      if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) joined += part.value();
    return joined;
  };
  bool entityLike = false;
  bool codePage = false;
  const auto taken = [&](const FieldFound& field) {
    std::string_view text = textOf(field);
    const TextMarks marks = marksOf(text);
    if (marks.beyondAscii && !isValidUtf8(text)) {
      text = made.emplace_front(toUtf8(text));
      codePage = true;
    }
    // A formatter may put an element's text on a line of its own. A text
    // that holds a line break (read as a line feed, whatever the file's)
    // loses the blanks and line breaks at its ends, which no command or
    // description means; a text on one line is kept exactly as written.
    if (marks.lineBreak) text = trimmed(text);
    entityLike = entityLike || (marks.ampersand && looksLikeEntityReference(text));
    return text;
  };
  CommandsWalk walk;
  walk.commands.reserve(kMaxCommands);
  listToRead(xml).traverse(walk);
  std::vector<Found> found;
  found.reserve(walk.commands.size());
  for (const CommandFound& command : walk.commands)
    found.push_back(
        Found{orderOf(textOf(command.order).data()), taken(command.commandLine), taken(command.description)});
  if (partsWithoutBlanks) return std::nullopt;
  if (codePage) requireWindowsCodePage(asWritten());
  // Such a command would run with the reference as its text.
  if (entityLike && refersToUndeclaredEntities(asWritten()))
    throw std::runtime_error(
        "The answer file refers to entities that it declares itself or nowhere; they are never read, so its "
        "commands could not be taken as they are meant.");
  // Files written in order, as most are, need no sorting.
  const auto byOrder = [](const Found& a, const Found& b) { return a.order < b.order; };
  if (!std::is_sorted(found.begin(), found.end(), byOrder)) std::stable_sort(found.begin(), found.end(), byOrder);

  sdk::LoadedDocument document;
  std::size_t first = 0;
  if (!found.empty())
    if (auto path = programPathOfDriveSearch(found.front().commandLine)) {
      document.programPath = std::move(*path);
      first = 1;
    }
  document.rows.reserve(found.size() - first);
  std::string_view previousDescription;
  for (std::size_t i = first; i < found.size(); ++i) {
    const std::string_view line = found[i].commandLine;
    const std::size_t length = programLength(line);
    const std::string_view description = found[i].description;
    // A blank with nothing after it stays with the program file, so that the
    // row gives back the same command line.
    const bool split = length + 1 < line.size();
    document.rows.append(!previousDescription.empty() && previousDescription == description ? "*" : description,
                         split ? line.substr(0, length) : line, split ? line.substr(length + 1) : std::string_view());
    previousDescription = description;
  }
  return document;
}

}  // namespace

std::string write(const sdk::Document& document, std::string_view existing) {
  return write(sdk::viewOf(document), existing);
}

sdk::LoadedDocument readFile(const std::string& fileName) {
  const auto text = [&fileName] {
    std::string bytes;
    if (!readWholeFile(fileName, bytes)) throw std::runtime_error(fileName + ": No such file or directory");
    return bytes;
  };
  try {
    if (auto rows = rowsOf(text, kElementsAndTexts)) return std::move(*rows);
    return std::move(*rowsOf(text, kElementsTextsAndBlanks));
  } catch (const SyntaxError& error) {
    std::string asWritten;
    readWholeFile(fileName, asWritten);
    throw std::runtime_error(error.placedIn(asWritten));
  }
}

sdk::Document read(std::string_view text) {
  try {
    const auto asWritten = [text] { return std::string(text); };
    auto rows = rowsOf(asWritten, kElementsAndTexts);
    if (!rows) rows = rowsOf(asWritten, kElementsTextsAndBlanks);
    return sdk::toDocument(std::move(*rows));
  } catch (const SyntaxError& error) {
    throw std::runtime_error(error.placedIn(text));
  }
}

}  // namespace vantrell::unattendformat
