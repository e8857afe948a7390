#pragma once
// Changing an environment variable for a while, e.g. PATH for a stand-in
// program: whatever the test does, the old value comes back.
#include <optional>
#include <string>

namespace lv::test {

// The variable's value, or nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);

// Sets the variable (unsets it for nothing) while it lives; then puts back
// the value it had, or unsets it when it had none.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace lv::test
