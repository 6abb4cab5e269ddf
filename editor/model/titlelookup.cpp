/*
 * Reads values from the fields of one template record through each field type's lookup function,
 * using the image and title held by TitleLookup.
 */
#include "editor/model/titlelookup.h"

#include "core/base/message.h"
#include "core/base/textfile.h"
#include "editor/model/fieldtypes.h"

#include <algorithm>

namespace editor {

// Finds the first field, from index Manufacture on, whose title contains search, ignoring case,
// and leaves Manufacture at that field so a later call from Manufacture + 1 finds the next one.
// Returns false when no field matches. A matching field whose type has no lookup, or that lies
// outside the image, shows a message yet returns true with the outputs untouched. Otherwise fvalue
// and ftext change only when the lookup supplies them.
bool TitleLookup::find(const std::string& search, double& fvalue, std::string& ftext, int& Manufacture,
                       bool* available) const
{
    if (!rec_)
        return false;
    const std::string wanted = core::upper(search);
    const int last = std::min(rec_->fieldLast, core::kFieldsMax - 1);
    if (Manufacture < 0)
        Manufacture = 0;
    while (Manufacture <= last) {
        const auto& f = rec_->fields[static_cast<std::size_t>(Manufacture)];
        if (core::upper(f.title).find(wanted) == std::string::npos) {
            ++Manufacture;
            continue;
        }
        const FieldType* type = fieldType(f.kind);
        if (!type || !type->lookup || !teds_.holdsBits(f.bitAddress, f.bitCount)) {
            core::ShowMessage("unsupported field type, request SW update", 0, "");
            return true;
        }
        const FieldLookup r = type->lookup(FieldContext{f, Manufacture, teds_, title_});
        if (r.hasValue)
            fvalue = r.value;
        if (r.hasText)
            ftext = r.text;
        if (available)
            *available = r.available;
        return true;
    }
    return false;
}

// Uses the first field whose title holds "Sensitivity @", with case counting. Its unit is set even
// when its kind is then refused, and only the three kinds checked below are read.
bool TitleLookup::sensitivity(double& value, std::string& unit) const
{
    const int last = rec_ ? std::min(rec_->fieldLast, core::kFieldsMax - 1) : -1;
    for (int k = 0; k <= last; ++k) {
        const auto& f = rec_->fields[static_cast<std::size_t>(k)];
        if (f.title.find("Sensitivity @") == std::string::npos)
            continue;
        unit = f.unit;
        if (f.kind != core::FieldKind::ConRelRes && f.kind != core::FieldKind::ConRes && f.kind != core::FieldKind::Unint) {
            core::ShowMessage("unexpected sens type", 0, "");
            return false;
        }
        const FieldLookup r = fieldType(f.kind)->lookup(FieldContext{f, k, teds_, title_});
        if (!r.available) {
            value = 0;  // the not-available mark is no sensitivity
            return false;
        }
        value = r.value;
        return true;
    }
    value = 0;
    unit = "unknown";
    return false;
}

} // namespace editor
