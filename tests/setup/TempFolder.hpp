#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <boost/filesystem.hpp>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    // The name may hold blanks; it must not hold a slash.
    explicit TempFolder(const std::string& prefix) {
        std::string name = (boost::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + name);
        path_ = name;
    }
    ~TempFolder() {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const boost::filesystem::path& path() const { return path_; }

    // Writes the file, making its folders; executable when asked.
    boost::filesystem::path write(const std::string& relative, const std::string& content,
                                  bool executable = false) const {
        const boost::filesystem::path file = path_ / relative;
        boost::filesystem::create_directories(file.parent_path());
        std::ofstream(file.string(), std::ios::binary) << content;
        if (executable) boost::filesystem::permissions(file, boost::filesystem::owner_all);
        return file;
    }

private:
    boost::filesystem::path path_;
};

inline std::string readFile(const boost::filesystem::path& file) {
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
