// Command-line arguments of orx: positional words and --options, checked against
// what each command accepts.
#ifndef ORX_TOOL_ARGS_H
#define ORX_TOOL_ARGS_H

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace orx {

// A wrong command line; main prints it and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
public:
    // flags: options without a value; valued: options that take one.
    Args(const std::vector<std::string> &words, const std::set<std::string> &flags,
         const std::set<std::string> &valued);
    const std::vector<std::string> &Positional() const { return m_positional; }
    bool Has(const std::string &option) const;
    // The value of an option as a number within [min, max], or fallback when absent.
    double Number(const std::string &option, double fallback, double min, double max) const;
    long Integer(const std::string &option, long fallback, long min, long max) const;
    // The value of an option as given; UsageError when absent.
    std::string Text(const std::string &option) const;

private:
    std::vector<std::string> m_positional;
    std::set<std::string> m_flags;
    std::map<std::string, std::string> m_values;
};

} // namespace orx

#endif
