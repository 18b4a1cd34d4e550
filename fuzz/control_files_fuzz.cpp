// Arbitrary bytes as TML.CTL: every reader of the control file must cope with a damaged or
// hand-edited file, and a selection or deletion must touch only its own bytes.
// links: tml_files
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/control_files.h"
#include "core/errors.h"
#include "files/fuel_log_file.h"
#include "files/record_file.h"
#include "fuzz_home.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_fuzz_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 23 * 256 + 512) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    write_file("TML.CTL", input);

    RecordFile file;
    open_control_file(file, 'C');
    std::string opened = read_file("TML.CTL");
    // A whole file is left as it is; a short one (a first start cut off) is completed to
    // its 23 records, every byte before the cut kept.
    if (size >= 23 * 256) {
        check(opened == input, "whole file untouched by opening");
    } else {
        check(opened.size() == 23 * 256, "short file completed");
        check(opened.compare(0, size, input) == 0, "bytes before the cut kept");
    }

    for (int n = 1; n <= last_slot; ++n) {
        if (n == 2) continue;
        ControlRecord r = read_control_record(file, n);
        check(r.name.size() == 8 && r.request.size() == 2, "field widths");
        std::string name = current_vehicle_name(r);
        if (!name.empty()) {
            check(valid_vehicle_name(name), "current name is a vehicle name");
            check(fuel_log_name('C', r.name) == "C:" + name + ".GAS", "log name");
        }
    }
    check(read_company_record(file).name.size() == 40, "company width");
    std::string request = read_report_request(file);
    check(request.size() == 2, "request width");

    std::vector<int> listed = listed_slots(file);
    int free_slot = lowest_free_slot(file);
    check(free_slot == 0 || (free_slot >= first_slot && free_slot <= last_slot), "free slot range");
    bool active = any_active_vehicle(file);
    if (active) check(!listed.empty(), "an active slot is listed");

    std::string before = read_file("TML.CTL");
    ControlRecord current = read_control_record(file, 1);
    std::string name = current_vehicle_name(current);
    int found = name.empty() ? 0 : find_vehicle(file, name);
    if (found) {
        select_vehicle(file, found);
        std::string after = read_file("TML.CTL");
        std::string old1 = before.substr(0, 256);
        old1.resize(256, '\0');
        std::string new1 = after.substr(0, 256);
        check(new1[4] == old1[4], "reserved byte kept by a selection");
        check(new1.substr(247) == old1.substr(247), "request kept by a selection");
        check(read_report_request(file) == request, "request read back");
        delete_vehicle(file, found);
        std::string deleted = read_file("TML.CTL").substr((found - 1) * 256, 256);
        check(deleted[3] == 'D' && deleted.substr(5, 242) == std::string(242, ' '), "slot freed");
        check(find_vehicle(file, name) == 0 || find_vehicle(file, name) > found, "freed slot not found");
    }
    close_file(file);
    return 0;
}
