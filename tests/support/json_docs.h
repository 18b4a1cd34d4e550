// The fields docs/json.md documents for a command's --json document, and whether a
// document holds them all: the doc is what scripts are written against.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// The field paths of the table under the heading "## `tml COMMAND --json`":
// "vehicles[].items[].kind" (a "[]" names an array whose every element holds the rest).
inline std::vector<std::string> documented_json_fields(const std::string& command) {
    std::ifstream in(std::string(TML_FIXTURES) + "/../../docs/json.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::string heading = "## `tml " + command + " --json`";
    size_t start = doc.find(heading);
    if (start == std::string::npos) return {};
    size_t end = doc.find("\n## ", start + heading.size());
    std::istringstream section(doc.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::vector<std::string> fields;
    for (std::string line; std::getline(section, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        std::string cell = line.substr(1, line.find(" |", 1) - 1);
        for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at)) {
            size_t close = cell.find('`', at + 1);
            fields.push_back(cell.substr(at + 1, close - at - 1));
            at = close + 1;
        }
    }
    return fields;
}

// Whether every element along the path holds the field (an empty array holds nothing, so
// that a document without an example of a field does not pass by default).
inline bool json_holds(const nlohmann::json& node, const std::vector<std::string>& path, size_t i = 0) {
    if (i == path.size()) return true;
    std::string name = path[i];
    bool array = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    if (array) name.resize(name.size() - 2);
    if (!node.is_object() || !node.contains(name)) return false;
    if (!array) return json_holds(node[name], path, i + 1);
    if (!node[name].is_array() || node[name].empty()) return false;
    for (const nlohmann::json& element : node[name])
        if (!json_holds(element, path, i + 1)) return false;
    return true;
}

inline std::vector<std::string> json_path(const std::string& field) {
    std::vector<std::string> path;
    std::stringstream in(field);
    for (std::string part; std::getline(in, part, '.');) path.push_back(part);
    return path;
}
