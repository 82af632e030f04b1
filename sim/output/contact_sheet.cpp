#include "sim/output/contact_sheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/board/machine.h"
#include "sim/output/output_file.h"

namespace sim::output {

namespace {

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string thousands(unsigned long long n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string milliseconds(unsigned long long ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f ms", static_cast<double>(ns) / 1e6);
    return buf;
}

// "tft32 showcase", or "tft32: hello" for an application (each board's, where they differ).
std::string sheet_title(const std::vector<SheetBoard>& boards) {
    std::vector<std::string> names;
    for (const SheetBoard& b : boards)
        if (std::find(names.begin(), names.end(), b.application) == names.end()) names.push_back(b.application);
    if (names.empty() || (names.size() == 1 && names.front() == "showcase")) return "tft32 showcase";
    std::string title = "tft32: ";
    for (std::size_t i = 0; i < names.size(); ++i) title += (i ? ", " : "") + names[i];
    return title;
}

}  // namespace

std::string contact_sheet_html(const std::vector<SheetBoard>& boards) {
    const std::string title = escape(sheet_title(boards));
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
            "<title>" << title << ": contact sheet</title>\n<style>\n"
            "body{font-family:system-ui,sans-serif;margin:24px;background:#f4f4f2;color:#222}\n"
            "h1{font-size:22px;margin:0 0 4px}p.lead{margin:0 0 18px;color:#555}\n"
            "table{border-collapse:collapse}th,td{vertical-align:top;padding:8px 14px}\n"
            "th{text-align:left;font-size:15px}th small{font-weight:normal;color:#666;display:block}\n"
            "td.num{font-weight:bold;color:#888;padding-top:14px}\n"
            "figure{margin:0}img{width:320px;height:240px;image-rendering:pixelated;border:1px solid #999;"
            "background:#000;display:block}\n"
            "figcaption{font-size:13px;margin-top:4px;width:320px}figcaption b{display:block;font-size:14px}\n"
            "dl{display:grid;grid-template-columns:auto auto;gap:0 10px;margin:4px 0 0;font-size:12px;color:#444}\n"
            "dt{color:#777}dd{margin:0;text-align:right;font-variant-numeric:tabular-nums}\n"
            ".warn{color:#a40;font-weight:bold}.anim img{width:320px}\n"
            "</style></head><body>\n<h1>" << title << "</h1>\n"
            "<p class=\"lead\">Every scene of the run as the simulated 320&times;240 panel showed it: at each "
            "pause of 100&nbsp;ms or more, at each snapshot the application took, and at the end of the run. Statistics count the bus traffic since the previous scene; "
            "drawing time is virtual time at the board's core clock (counted from the executed instructions when the real image ran on the emulator, estimated per bus access in the host build).</p>\n<table>\n<tr><td></td>";
    for (const SheetBoard& b : boards) {
        html << "<th>" << escape(b.board) << "<small>" << escape(b.controller) << " &middot; " << escape(b.source)
             << "</small>";
        if (!b.time.empty()) html << "<small>run " << escape(b.time) << "</small>";
        if (!b.programmed)
            html << "<small class=\"warn\">controller not programmed: no initialisation sequence for this code, so "
                    "the panel stays in its reset state with the display off and the pictures show its blank glass, "
                    "as a real one would</small>";
        for (const std::string& note : b.notes) html << "<small>" << escape(note) << "</small>";
        html << "</th>";
    }
    html << "</tr>\n";
    size_t rows = 0;
    for (const SheetBoard& b : boards) rows = std::max(rows, b.scenes.size());
    for (size_t r = 0; r < rows; ++r) {
        html << "<tr><td class=\"num\">" << r + 1 << "</td>";
        for (const SheetBoard& b : boards) {
            html << "<td>";
            if (r < b.scenes.size()) {
                const SheetScene& s = b.scenes[r];
                html << "<figure><img src=\"" << escape(s.file) << "\" alt=\"" << escape(b.board + ": " + s.name)
                     << "\"><figcaption><b>" << escape(s.name) << "</b><dl>"
                     << "<dt>index writes</dt><dd>" << thousands(s.index_writes) << "</dd>"
                     << "<dt>register writes</dt><dd>" << thousands(s.register_writes) << "</dd>"
                     << "<dt>pixel strobes</dt><dd>" << thousands(s.pixel_writes) << "</dd>"
                     << "<dt>pixels changed</dt><dd>" << thousands(s.pixels_changed) << "</dd>"
                     << "<dt>drawing time</dt><dd>" << milliseconds(s.drawing_ns) << "</dd>"
                     << (s.instructions ? "<dt>instructions</dt><dd>" + thousands(s.instructions) + "</dd>" : std::string())
                     << "<dt>CPU cycles</dt><dd>" << thousands(s.drawing_cycles) << "</dd>"
                     << "<dt>pause</dt><dd>" << s.pause_ms << " ms</dd></dl></figcaption></figure>";
            }
            html << "</td>";
        }
        html << "</tr>\n";
    }
    html << "<tr><td></td>";
    for (const SheetBoard& b : boards) {
        html << "<td class=\"anim\">";
        if (!b.animation.empty())
            html << "<figure><img src=\"" << escape(b.animation) << "\" alt=\"animation\"><figcaption><b>The whole run"
                 << "</b>animated, faster than real time</figcaption></figure>";
        html << "</td>";
    }
    html << "</tr>\n</table>\n</body></html>\n";
    return html.str();
}

bool write_contact_sheet(const std::string& dir, const std::vector<SheetBoard>& boards, std::string& error) {
    return write_file(dir + "/index.html", contact_sheet_html(boards), error);
}

bool refresh_contact_sheet(const std::string& dir, std::string& error, bool create) {
    if (!create && !std::filesystem::exists(dir + "/index.html")) return true;
    std::vector<SheetBoard> boards;
    for (const Board board : {Board::sam7x, Board::lpc17xx}) {
        const std::string name = board_name(board);
        if (!std::filesystem::exists(dir + "/" + name + "/scenes.json")) continue;
        SheetBoard b;
        if (!read_sheet_board(dir, name, b, error)) return false;
        boards.push_back(std::move(b));
    }
    return write_contact_sheet(dir, boards, error);
}

bool read_sheet_board(const std::string& dir, const std::string& board, SheetBoard& out, std::string& error) {
    const std::string path = dir + "/" + board + "/scenes.json";
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        out.board = j.at("board").get<std::string>();
        out.controller = j.at("controller").get<std::string>();
        out.programmed = j.at("programmed").get<bool>();
        out.source = j.value("source", std::string("host build"));
        out.time = j.value("time", std::string());
        out.application = j.value("application", std::string("showcase"));
        out.notes = j.value("notes", std::vector<std::string>{});
        out.scenes.clear();
        for (const auto& s : j.at("scenes")) {
            SheetScene scene;
            scene.number = s.at("number").get<int>();
            scene.name = s.at("name").get<std::string>();
            scene.file = board + "/" + s.at("file").get<std::string>();
            scene.pause_ms = s.at("pause_ms").get<unsigned long long>();
            scene.index_writes = s.at("index_writes").get<unsigned long long>();
            scene.register_writes = s.at("register_writes").get<unsigned long long>();
            scene.pixel_writes = s.at("pixel_writes").get<unsigned long long>();
            scene.pixels_changed = s.at("pixels_changed").get<unsigned long long>();
            scene.drawing_ns = s.at("drawing_ns").get<unsigned long long>();
            scene.drawing_cycles = s.at("drawing_cycles").get<unsigned long long>();
            scene.instructions = s.value("instructions", 0ull);
            out.scenes.push_back(scene);
        }
    } catch (const nlohmann::json::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    // The showcase's animation, or an application's.
    out.animation.clear();
    for (const char* name : {"showcase.gif", "animation.gif"})
        if (out.animation.empty() && std::filesystem::exists(dir + "/" + board + "/" + name))
            out.animation = board + "/" + name;
    return true;
}

}  // namespace sim::output
