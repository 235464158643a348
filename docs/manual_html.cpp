// Turns the manual's Markdown into one HTML page with md4c (CommonMark, with GitHub's tables):
// a title, a contents list of the second-level headings after it, and an id on every heading
// so the contents can link to it.
//
//     manual_html TITLE INPUT.md OUTPUT.htm
#include <md4c-html.h>

#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A heading's id: its text without markup, in lower case, words joined by '-'.
std::string Anchor(const std::string& html) {
    std::string id;
    bool inTag = false;
    bool inEntity = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        if (c == '&') inEntity = true;
        const bool skip = inTag || inEntity;
        if (c == '>') inTag = false;
        if (c == ';') inEntity = false;
        if (skip) continue;
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            id += static_cast<char>(std::tolower(u));
        else if ((c == ' ' || c == '-') && !id.empty() && id.back() != '-')
            id += '-';
    }
    while (!id.empty() && id.back() == '-') id.pop_back();
    return id;
}

void Append(const MD_CHAR* text, MD_SIZE size, void* out) {
    static_cast<std::string*>(out)->append(text, size);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: manual_html TITLE INPUT.md OUTPUT.htm\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "manual_html: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    const std::string markdown = source.str();
    std::string rendered;
    if (md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), Append, &rendered,
                MD_FLAG_TABLES, 0) != 0) {
        std::cerr << "manual_html: cannot convert " << argv[2] << "\n";
        return 1;
    }

    // Every heading gets its id; the second-level ones make the contents list.
    std::string body, contents;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = rendered.find("<h", at);
        const bool heading = open != std::string::npos && open + 3 < rendered.size() &&
                             rendered[open + 2] >= '1' && rendered[open + 2] <= '6' &&
                             rendered[open + 3] == '>';
        if (!heading) {
            if (open == std::string::npos) break;
            body += rendered.substr(at, open + 2 - at);
            at = open + 2;
            continue;
        }
        const std::string level(1, rendered[open + 2]);
        const std::size_t textStart = open + 4;
        const std::size_t close = rendered.find("</h" + level + ">", textStart);
        if (close == std::string::npos) break;
        const std::string text = rendered.substr(textStart, close - textStart);
        const std::string id = Anchor(text);
        body += rendered.substr(at, open - at);
        body += "<h" + level + " id=\"" + id + "\">" + text;
        if (level == "2") contents += "<li><a href=\"#" + id + "\">" + text + "</a></li>\n";
        at = close;
    }
    body += rendered.substr(at);

    std::ofstream out(argv[3]);
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << Escape(argv[1]) << "</title>\n<style>\n"
        << "body{font-family:sans-serif;max-width:60em;margin:1em auto;padding:0 1em;"
           "line-height:1.4}\n"
        << "pre{background:#f4f4f4;padding:.5em;overflow-x:auto}\n"
        << "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em;"
           "vertical-align:top}\n"
        << "img{max-width:100%}\n</style>\n</head>\n<body>\n";
    // The contents list goes after the title (the first heading).
    std::size_t afterTitle = body.find("</h1>\n");
    afterTitle = afterTitle == std::string::npos ? 0 : afterTitle + 6;
    out << body.substr(0, afterTitle) << "<h2>Contents</h2>\n<ul>\n"
        << contents << "</ul>\n"
        << body.substr(afterTitle) << "</body>\n</html>\n";
    if (!out) {
        std::cerr << "manual_html: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
