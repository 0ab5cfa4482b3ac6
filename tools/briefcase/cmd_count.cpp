// briefcase count ROOT: the number of files the briefcase holds.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli_support.h"
#include "kwdll.h"
#include "tree_arguments.h"

namespace {

int Run(const std::string& argument) {
    std::optional<std::string> root = briefcase_cli::BriefcaseRootArgument(argument);
    if (!root) return briefcase_cli::kExitUsage;
    const uint32_t count = KWFILESINBRIEFCASE(root->data());
    std::printf("%lu files\n", static_cast<unsigned long>(count));
    return briefcase_cli::kExitSuccess;
}

briefcase_cli::Runner Setup(CLI::App& command) {
    auto root = std::make_shared<std::string>();
    command.add_option("ROOT", *root, "Briefcase root directory (DOS or host path)")->required();
    return [root] { return Run(*root); };
}

const briefcase_cli::CommandRegistration registered{
    "count", "Count the files the briefcase holds (hidden and system files are not counted)",
    Setup};

}  // namespace
