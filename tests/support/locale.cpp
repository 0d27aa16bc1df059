#include "tests/support/locale.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <system_error>

#include "tests/support/process.h"

namespace testsupport {
namespace {

constexpr const char* kSources = "/usr/share/i18n/locales/";

// The source with its LC_NUMERIC section replaced by one with the separator
// and no grouping, written beside the locale; its path, empty when the
// source cannot be read or has no such section.
std::string WithDecimalPoint(const LocaleRecipe& recipe, const std::string& directory) {
    std::ifstream in(std::string(kSources) + recipe.Source);
    std::stringstream source;
    source << in.rdbuf();
    if (!in) {
        return {};
    }
    std::string text = source.str();
    const std::size_t start = text.find("\nLC_NUMERIC\n");
    const std::string end = "\nEND LC_NUMERIC";
    const std::size_t stop = text.find(end, start);
    if (start == std::string::npos || stop == std::string::npos) {
        return {};
    }
    text.replace(start, stop + end.size() - start,
                 std::string("\nLC_NUMERIC\ndecimal_point \"") + recipe.DecimalPoint +
                     "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC");
    const std::string path = directory + "/" + recipe.Source + ".source";
    std::ofstream(path) << text;
    return path;
}

}  // namespace

CompiledLocale::CompiledLocale(const LocaleRecipe& recipe) {
    char directory[] = "/tmp/gravity-test-locales-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        problem_ = "mkdtemp failed";
        return;
    }
    std::string source = recipe.Source;
    if (recipe.DecimalPoint != nullptr) {
        source = WithDecimalPoint(recipe, directory);
    }
    if (source.empty()) {
        problem_ = std::string("cannot read the locale source ") + kSources + recipe.Source;
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        return;
    }
    Process localedef({"localedef", "-i", source, "-f", recipe.Charmap,
                       std::string(directory) + "/" + recipe.Name});
    const auto status = localedef.Wait(std::chrono::seconds(60));
    if (status != 0) {
        problem_ = "localedef could not build " + std::string(recipe.Name) + " (status " +
                   (status ? std::to_string(*status) : std::string("none")) +
                   "): " + localedef.Output();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        return;
    }
    directory_ = directory;
}

CompiledLocale::~CompiledLocale() {
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

}  // namespace testsupport
