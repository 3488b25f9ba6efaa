// The user-interface language: one of ten, each named by the offset of its
// column in the string table (0, 1000 ... 9000), the number the settings
// store. A type of its own, so that a language and a string id cannot be
// passed in each other's place.
#pragma once

#include <optional>

namespace tablovane {

enum class Language : int {
    Finnish = 0,
    English = 1000,
    Spanish = 2000,
    German = 3000,
    Czech = 4000,
    Russian = 5000,
    French = 6000,
    Latvian = 7000,
    Portuguese = 8000,
    Polish = 9000,
};

// The language's offset: the number the settings store and the string table
// adds to a string id.
constexpr int languageOffset(Language language)
{
    return static_cast<int>(language);
}

// Its place in the string table's columns, 0 to 9.
constexpr int languageIndex(Language language)
{
    return languageOffset(language) / 1000;
}

// The language stored as `offset`, when it is one of the ten.
constexpr std::optional<Language> languageFromOffset(int offset)
{
    if (offset < 0 || offset > 9000 || offset % 1000 != 0)
        return std::nullopt;
    return static_cast<Language>(offset);
}

// The ten languages in string-table column order, each with the fixed
// caption of its option in the language window.
struct LanguageOption
{
    Language language;
    const char *englishName;
};
inline constexpr LanguageOption kLanguages[10] = {
    {Language::Finnish, "Finnish "},     {Language::English, "English"}, {Language::Spanish, "Spanish"},
    {Language::German, "German"},        {Language::Czech, "Czech"},     {Language::Russian, "Russian"},
    {Language::French, "French"},        {Language::Latvian, "Latvian"}, {Language::Portuguese, "Portuguese"},
    {Language::Polish, "Polish"},
};

} // namespace tablovane
