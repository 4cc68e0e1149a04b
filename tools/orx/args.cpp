/*
 * Parses the words in one pass into positional words, flags and option values, which the getters
 * only read. Number checks the text with strtod against a range, and Integer reuses Number and
 * then rejects fractions.
 */
#include "args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orx {

Args::Args(const std::vector<std::string> &words, const std::set<std::string> &flags,
           const std::set<std::string> &valued)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        // Only words longer than two characters that start with -- are options, so a lone -- or a
        // word like -x is positional.
        if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
            if (flags.count(w)) {
                m_flags.insert(w);
            } else if (valued.count(w)) {
                if (i + 1 >= words.size()) throw UsageError("option " + w + " needs a value");
                // The next word is taken as the value even when it starts with --; a repeated
                // option keeps its last value.
                m_values[w] = words[++i];
            } else {
                throw UsageError("unknown option " + w);
            }
        } else {
            m_positional.push_back(w);
        }
    }
}

bool Args::Has(const std::string &option) const { return m_flags.count(option) || m_values.count(option); }

std::string Args::Text(const std::string &option) const
{
    const auto it = m_values.find(option);
    if (it == m_values.end()) throw UsageError("option " + option + " needs a value");
    return it->second;
}

double Args::Number(const std::string &option, double fallback, double min, double max) const
{
    const auto it = m_values.find(option);
    // The fallback is returned unchecked, so it may lie outside [min, max].
    if (it == m_values.end()) return fallback;
    const char *text = it->second.c_str();
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // Rejects empty text, trailing characters as in "3x", overflow, infinities, NaN and values
    // outside [min, max].
    if (errno || end == text || *end != '\0' || !std::isfinite(v) || v < min || v > max) {
        char range[96];
        std::snprintf(range, sizeof range, " needs a number from %g to %g", min, max);
        throw UsageError("option " + option + range);
    }
    return v;
}

long Args::Integer(const std::string &option, long fallback, long min, long max) const
{
    const double v = Number(option, static_cast<double>(fallback), static_cast<double>(min), static_cast<double>(max));
    // "2.5" fails here, while "1e1" passes as 10.
    if (v != std::floor(v)) throw UsageError("option " + option + " needs a whole number");
    return static_cast<long>(v);
}

} // namespace orx
