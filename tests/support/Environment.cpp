/*
 * Reads environment variables and replaces one for the lifetime of an object, telling an unset
 * variable from an empty one.
 */
#include "Environment.h"

#include <cstdlib>
#include <utility>

namespace lv::test {

namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

std::optional<std::string> EnvironmentVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// old_ is read through name_, since the parameter has been moved from; name_ must stay declared
// before old_.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), old_(EnvironmentVariable(name_))
{
    setVariable(name_, value);
}

ScopedEnv::~ScopedEnv()
{
    setVariable(name_, old_);
}

} // namespace lv::test
