#include "store/HtmlText.h"

#include <libxml/HTMLparser.h>

#include <cstring>
#include <limits>

namespace orv::mime {
namespace {

bool Named(const xmlNode* node, std::initializer_list<const char*> names) {
  const char* name = reinterpret_cast<const char*>(node->name);
  for (const char* candidate : names) {
    if (std::strcmp(name, candidate) == 0) return true;
  }
  return false;
}

class Renderer {
 public:
  void Walk(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        Text(reinterpret_cast<const char*>(node->content));
        continue;
      }
      if (node->type != XML_ELEMENT_NODE) continue;
      if (Named(node, {"script", "style", "head", "title"})) continue;
      if (Named(node, {"br"})) {
        Break();
        continue;
      }
      const bool block = Named(node, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr",
                                      "table", "ul", "ol", "blockquote", "pre", "hr", "dt", "dd"});
      const bool paragraph =
          Named(node, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "table", "blockquote", "ul", "ol"});
      if (block) Paragraph(paragraph);
      if (Named(node, {"li"})) Text("* ");
      const std::size_t before = text_.size();
      Walk(node->children);
      if (Named(node, {"a"})) Link(node, before);
      if (Named(node, {"td", "th"})) Text(" ");
      if (block) Paragraph(paragraph);
    }
  }

  std::string Finish() {
    while (!text_.empty() && (text_.back() == ' ' || text_.back() == '\n')) text_.pop_back();
    if (!text_.empty()) text_ += '\n';
    return std::move(text_);
  }

 private:
  void Text(const char* content) {
    if (content == nullptr) return;
    for (const char* c = content; *c != '\0'; ++c) {
      const bool blank = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f';
      if (blank) {
        if (!text_.empty() && text_.back() != ' ' && text_.back() != '\n') text_ += ' ';
        continue;
      }
      text_ += *c;
    }
  }
  void Break() {
    while (!text_.empty() && text_.back() == ' ') text_.pop_back();
    text_ += '\n';
  }
  // Ends the line (and with `empty` leaves one empty line) unless the text
  // already does.
  void Paragraph(bool empty) {
    while (!text_.empty() && text_.back() == ' ') text_.pop_back();
    if (text_.empty()) return;
    if (text_.back() != '\n') text_ += '\n';
    if (empty && (text_.size() < 2 || text_[text_.size() - 2] != '\n')) text_ += '\n';
  }
  void Link(const xmlNode* node, std::size_t before) {
    xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"));
    if (href == nullptr) return;
    const std::string address = reinterpret_cast<const char*>(href);
    xmlFree(href);
    std::string shown = text_.substr(before);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (web && shown != address) Text((" <" + address + ">").c_str());
  }

  std::string text_;
};

}  // namespace

std::string HtmlToText(std::string_view html) {
  if (html.empty() || html.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  // No network, no error output: the HTML comes from outside.
  htmlDocPtr document =
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                     HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                         HTML_PARSE_RECOVER | HTML_PARSE_NOBLANKS);
  if (document == nullptr) return {};
  Renderer renderer;
  renderer.Walk(xmlDocGetRootElement(document));
  xmlFreeDoc(document);
  return renderer.Finish();
}

}  // namespace orv::mime
