// velmoth: the run. Everything is read and every script built and checked in
// memory first; only then are "constraint.m", "objfun.m" and "run1.m" created,
// so a run that ends with an error leaves no partial script behind.
#include "optimisation_scripts/velmoth.h"

#include <memory>
#include <string>
#include <vector>

#include "runtime/files.h"

namespace optimisation_scripts {

namespace dm = distance_model;

namespace {

constexpr const char* kConstraintFile = "constraint.m";
constexpr const char* kObjectiveFile = "objfun.m";
constexpr const char* kDriverFile = "run1.m";

// An output that already exists ends the run before anything is written.
void must_not_exist(int unit, const char* name) {
    if (rt::file_exists(name)) rt::file_error(rt::kOverwriteExisting, unit, name);
}

void write_file(int unit, const char* name, const std::vector<std::string>& lines) {
    rt::OutputFile out(unit, name);
    for (const std::string& line : lines) out.line(line);
}

}  // namespace

int VELMOTH(VelmothState& st) {
    read_restraint_input(st);

    must_not_exist(dm::channel::constraint_m, kConstraintFile);
    must_not_exist(dm::channel::objfun_m, kObjectiveFile);
    const ConstraintScripts scripts = build_constraint_scripts(st);

    must_not_exist(dm::channel::run1_m, kDriverFile);
    std::vector<std::string> driver;
    {
        rt::InputFile strand(dm::channel::strand_in, dm::kStrandFile);
        driver = build_driver_script(st, strand);
    }

    write_file(dm::channel::constraint_m, kConstraintFile, scripts.constraint);
    write_file(dm::channel::objfun_m, kObjectiveFile, scripts.objective);
    write_file(dm::channel::run1_m, kDriverFile, driver);
    return 0;
}

int run_velmoth() {
    auto st = std::make_unique<VelmothState>();
    return VELMOTH(*st);
}

}  // namespace optimisation_scripts
