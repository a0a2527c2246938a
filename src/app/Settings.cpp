/*
 * Reads one value from an INI file through Boost.PropertyTree, parsing the whole file again on
 * each call; getIniValue only forwards to readIniValue with an empty default.
 */
#include "app/Settings.hpp"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "app/StringUtil.hpp"

namespace Orvy {

std::string readIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& defaultValue) {
    std::string result = defaultValue;
    try {
        boost::property_tree::ptree tree;
        boost::property_tree::ini_parser::read_ini(path, tree);
        // With section "SETTINGS" and key "API_WAIT" the lookup path is "SETTINGS.API_WAIT", split
        // on '.', so a key that itself holds a '.' is read as a deeper path.
        const std::string lookup = section.empty() ? key : format("%s.%s", section, key);
        // get throws when the path is absent, and the catch below then keeps the default.
        const std::string value = tree.get<std::string>(boost::property_tree::ptree::path_type(lookup, '.'));
        if (!value.empty()) {
            result = value;
        }
    } catch (...) {
        // Any failure means the default.
    }
    return result;
}

std::string getIniValue(const std::string& path, const std::string& section, const std::string& key) {
    return readIniValue(path, section, key, std::string());
}

}  // namespace Orvy
