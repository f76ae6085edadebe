/*
 * Builds a tree of named device parameters from configuration text, then finds, names, counts and
 * walks them. The layout owns the top-level parameters and each parameter owns its members, so
 * deleting a root frees its whole subtree, while parent pointers own nothing. SetUp validates the
 * fields and deep-copies the member list. ExpandArray clones a prototype once per array element,
 * shifts the addresses and hands each clone to AddParameter, which guards against duplicate names.
 * Names are stored trimmed and in upper case, which is what lets FindParameter match a dotted name
 * level by level.
 */
#include "config/vq_cfg_config_layout.h"

#include <fstream>
#include <memory>

#include "config/vq_cfg_services.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"

namespace {
constexpr const char* kLangPanel = "CONFIGURATION";
}

using Parameter = VqCfgConfigLayout::Parameter;

// --- exceptions ---

Parameter::EX_ParameterNotCreated::EX_ParameterNotCreated(const std::string& detail)
    : EX_Base("VqCfgConfigLayout::Parameter::EX_ParameterNotCreated") {
    GetStream() << "Parameter not created. Error: " << detail;
}

VqCfgConfigLayout::EX_NoConfigLayoutCreated::EX_NoConfigLayoutCreated()
    : EX_Base("VqCfgConfigLayout::EX_NoConfigLayoutCreated") {
    GetStream() << "Object of the class VqCfgConfigLayout cannot be created.";
}

VqCfgConfigLayout::EX_InvalidVqCfgFile::EX_InvalidVqCfgFile()
    : EX_Base("VqCfgConfigLayout::EX_InvalidVqCfgFile") {
    GetStream() << "Configuration-file is not valid.";
}

// --- parameter ---

Parameter::Parameter() = default;

Parameter::Parameter(const std::string& name, uint32_t type, uint32_t address, uint32_t addition,
                     uint32_t index, const List& members, const Parameter* parent, bool shown,
                     bool readOnly, bool arrayElement, uint8_t readLevel, uint8_t changeLevel,
                     uint16_t depth) {
    SetUp(name, type, address, addition, index, members, parent, shown, readOnly, arrayElement,
          readLevel, changeLevel, depth);
}

// Deep copy: SetUp clones the members recursively. The parent pointer still names the source's
// parent, so whoever puts the copy into another tree must set it anew, as SetUp does for members.
// The three change marks start cleared and are not taken over.
Parameter::Parameter(const Parameter& other) : MscBase(other) {
    CopyOptions(other);
    SetUp(other.name_, other.type_, other.address_, other.addition_, other.index_, other.members_,
          other.parent_, other.IsShown(), other.IsReadOnly(), other.IsArrayElement(),
          other.readLevel_, other.changeLevel_, other.depth_);
}

// Makes one array element from a prototype: a deep copy with its own index, whose addresses are
// then moved up by offset bytes. The shift must come last because it works on the members that
// SetUp has just cloned.
Parameter::Parameter(const Parameter& prototype, uint32_t index, uint32_t offset)
    : MscBase(prototype) {
    CopyOptions(prototype);
    SetUp(prototype.name_, prototype.type_, prototype.address_, prototype.addition_, index,
          prototype.members_, prototype.parent_, prototype.IsShown(), prototype.IsReadOnly(),
          prototype.IsArrayElement(), prototype.readLevel_, prototype.changeLevel_,
          prototype.depth_);
    RaiseAddresses(offset);
}

Parameter::~Parameter() {
    FreeMembers();
    type_ = NO_TYPE;
    address_ = 0;
    addition_ = 0;
}

void Parameter::FreeMembers() {
    for (Parameter* m : members_) delete m;
    members_.clear();
}

// Carries over the fields that SetUp does not take as arguments. Both copying constructors need
// it, and a new field that is not a SetUp argument has to be added here or clones lose it.
void Parameter::CopyOptions(const Parameter& other) {
    reportExcluded_ = other.reportExcluded_;
    echoExcluded_ = other.echoExcluded_;
    lowerValue_ = other.lowerValue_;
    upperValue_ = other.upperValue_;
    mask_ = other.mask_;
    dValue_ = other.dValue_;
    signed_ = other.signed_;
}

void Parameter::SetUp(const std::string& name, uint32_t type, uint32_t address, uint32_t addition,
                      uint32_t index, const List& members, const Parameter* parent, bool shown,
                      bool readOnly, bool arrayElement, uint8_t readLevel, uint8_t changeLevel,
                      uint16_t depth) {
    readOnly ? flags_.Set(kReadOnly) : flags_.Clear(kReadOnly);
    shown ? flags_.Set(kShown) : flags_.Clear(kShown);
    // Only ever set here, not cleared: SetUp runs from constructors, on a fresh object.
    if (arrayElement) flags_.Set(kArrayElement);
    flags_.Clear(kChangedVsDevice);
    flags_.Clear(kChangedVsFile);
    flags_.Clear(kChangedInTemporary);

    // CHARACTER is the highest type code accepted.
    if (type > CHARACTER) throw EX_ParameterNotCreated("given type is not a parameter-type");
    type_ = type;

    // Normalising the name here lets lookups compare exactly, since FindParameter puts its search
    // text in upper case too.
    name_ = name;
    mscTrim(name_);
    mscToUpper(name_);

    address_ = address;
    addition_ = addition;
    index_ = index;
    if (!IsValidAddition(type, addition)) throw EX_ParameterNotCreated("addition is not valid");

    parent_ = parent;

    // For these three types addition is the number of members and must match the list. For other
    // types the given list is ignored and members_ stays empty.
    if (type == STRUCTURE || type == WORD_SELECTION || type == BYTE_SELECTION) {
        if (members.size() != addition) {
            throw EX_ParameterNotCreated("addition and param-list size are not equal");
        }
        // Reserving first means push_back below cannot fail for lack of memory, at a point where
        // the clone has already been released from its unique_ptr and nothing else would delete
        // it.
        members_.reserve(members.size());
        for (const Parameter* m : members) {
            auto copy = std::make_unique<Parameter>(*m);
            // The copy constructor took over the original's parent; without this, name building
            // would climb into the source tree.
            copy->parent_ = this;
            members_.push_back(copy.release());
        }
    }

    readLevel_ = readLevel;
    changeLevel_ = changeLevel;
    depth_ = depth;
}

// Moves only the addresses that hold data. A structure passes the offset down and keeps its own
// address, while a selection moves itself but not its items. With offset 0x10, a word at 0x100
// inside a structure goes to 0x110.
void Parameter::RaiseAddresses(uint32_t offset) {
    if (type_ == STRUCTURE) {
        for (Parameter* m : members_) m->RaiseAddresses(offset);
    } else {
        address_ += offset;
    }
}

void Parameter::SetChangedVsDeviceAndFile() const {
    flags_.Set(kChangedVsDevice);
    flags_.Set(kChangedVsFile);
}
void Parameter::SetChangedInTemporary() const {
    flags_.Set(kChangedInTemporary);
}
void Parameter::ClearChangedVsDevice() const {
    flags_.Clear(kChangedVsDevice);
}
void Parameter::ClearChangedVsFile() const {
    flags_.Clear(kChangedVsFile);
}
void Parameter::ClearChangedInTemporary() const {
    flags_.Clear(kChangedInTemporary);
}

// Packs the three marks into one byte, each at its own flag's bit position, so that SetChangeMarks
// can later restore exactly this state, clearing the marks that are absent.
uint8_t Parameter::GetChangeMarks() const {
    uint8_t marks = 0;
    for (int bit : {kChangedVsDevice, kChangedVsFile, kChangedInTemporary})
        if (flags_.Test(bit)) marks = static_cast<uint8_t>(marks | (1u << bit));
    return marks;
}

void Parameter::SetChangeMarks(uint8_t marks) const {
    for (int bit : {kChangedVsDevice, kChangedVsFile, kChangedInTemporary}) {
        if (marks & (1u << bit))
            flags_.Set(bit);
        else
            flags_.Clear(bit);
    }
}

// Size in bytes of one element. A string counts one per character, so its length must be added
// separately, as GetEndAddress does. Bits and bitfields count as the whole byte they lie in;
// structures and unknown codes give 0.
uint32_t Parameter::GetElementSize(uint32_t type) {
    switch (type) {
        case STRING:
        case BIT:
        case BYTE:
        case BITFIELD:
        case BYTE_SELECTION:
        case CHARACTER:
            return 1;
        case WORD:
        case WORD_SELECTION:
        case SELECTION_ITEM:
            return 2;
        case DWORD:
            return 4;
        default:
            return 0;
    }
}

// The meaning of addition depends on the type: a length or member count that must not be zero, a
// bit number from 0 to 7, or a one-byte mask. Types that take no addition require 0.
bool Parameter::IsValidAddition(uint32_t type, uint32_t addition) {
    switch (type) {
        case STRING:
        case STRUCTURE:
        case WORD_SELECTION:
        case BYTE_SELECTION:
            return addition > 0;
        case BIT:
            return addition <= 7;
        case BITFIELD: {
            // Zero has to be turned away before the loop below, which shifts until it meets a set
            // bit and would never end.
            if (addition == 0 || addition > 0xFF) return false;
            // The set bits must form one unbroken run.
            uint32_t run = addition;
            while ((run & 1) == 0) run >>= 1;
            // A run shifted down to bit 0 has the form 2^n - 1, so adding 1 shares no bit with it.
            // 0x3C becomes 0x0F, and 0x0F & 0x10 is 0: valid. 0x2C becomes 0x0B, and 0x0B & 0x0C
            // is 8: refused.
            return (run & (run + 1)) == 0;
        }
        case SELECTION_ITEM:
            return true;
        default:  // NO_TYPE, WORD, DWORD, BYTE, CHARACTER and unknown codes
            return addition == 0;
    }
}

// Climbs from this parameter to the root, putting each name in front. Only a root array element
// gets its zero-based index: member B of element 2 of A gives "A#2.B".
std::string Parameter::GetFullName() const {
    std::string name;
    for (const Parameter* p = this; p; p = p->parent_) {
        std::string component = p->name_;
        if (!p->parent_ && p->IsArrayElement()) component += "#" + std::to_string(p->index_);
        name = name.empty() ? component : component + "." + name;
    }
    return name;
}

// Like GetFullName but without the index, so all elements of an array share one key for their
// language texts.
std::string Parameter::GetPathName() const {
    std::string name;
    for (const Parameter* p = this; p; p = p->parent_) {
        name = name.empty() ? p->name_ : p->name_ + "." + name;
    }
    return name;
}

std::string Parameter::GetLabel() const {
    try {
        const std::string path = GetPathName();
        std::string label = VqCfgServices::GetLangText(kLangPanel, path);
        // Indexes count from 0 but are shown from 1. The two paths named below carry the number of
        // the array element that contains them.
        if (!parent_ && IsArrayElement()) {
            label += " " + std::to_string(index_ + 1);
        } else if (type_ == STRUCTURE && (path == "SF.PSF" || path == "SF.OSF") && parent_ &&
                   parent_->IsArrayElement()) {
            label += " " + std::to_string(parent_->index_ + 1);
        }
        return label;
    } catch (...) {
        return name_;
    }
}

std::string Parameter::GetDescription() const {
    try {
        const std::string path = GetPathName();
        std::string description = VqCfgServices::GetLangDescription(kLangPanel, path);
        // A text equal to the key is treated as no description, and the result is empty.
        return description == path ? std::string() : description;
    } catch (...) {
        return name_;
    }
}

// --- layout ---

VqCfgConfigLayout::VqCfgConfigLayout(const std::string& fileName) : fileName_(fileName) {
    try {
        std::ifstream file(fileName, std::ios::in | std::ios::binary);
        MscSaveIStream text(file, true);
        if (!text.IsOpen() || text.fail() || text.bad()) throw EX_InvalidVqCfgFile();
        Parse(text);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the raw pointers gathered so
        // far must be deleted here. Whatever the cause, callers see only EX_NoConfigLayoutCreated.
        Clear();
        throw EX_NoConfigLayoutCreated();
    }
}

VqCfgConfigLayout::VqCfgConfigLayout(std::istream& text) {
    try {
        if (text.fail() || text.bad()) throw EX_InvalidVqCfgFile();
        Parse(text);
    } catch (...) {
        Clear();
        throw EX_NoConfigLayoutCreated();
    }
}

VqCfgConfigLayout::~VqCfgConfigLayout() {
    Clear();
}

void VqCfgConfigLayout::Clear() {
    for (Parameter* p : parameters_) delete p;
    parameters_.clear();
    names_.clear();
}

// Takes ownership only when it returns true; after false or an exception the caller must still
// delete the parameter. A name already present is refused unless the new parameter is an array
// element, since elements share their name. Null is accepted and ignored.
bool VqCfgConfigLayout::AddParameter(Parameter* parameter) {
    if (!parameter) return true;
    if (!parameter->IsArrayElement() && names_.count(parameter->GetName()) > 0) return false;
    parameters_.push_back(parameter);
    try {
        names_.insert(parameter->GetName());
    } catch (...) {
        parameters_.pop_back();  // the caller still owns it
        throw;
    }
    return true;
}

namespace {
// Whether a component of a dotted name is the parameter's key: its name, and for an array
// element "#" and its index. Compared in place: building every key of a list for each search
// cost more than the search.
bool NamesComponent(const Parameter& p, const std::string& component) {
    const std::string& name = p.GetName();
    if (!p.IsArrayElement()) return component == name;
    // The length test comes first so that the '#' position exists and at least one character
    // follows it. The index is compared as text: element 3 of AB matches "AB#3", but neither
    // "AB#03" nor plain "AB".
    return component.size() > name.size() + 1 && component.compare(0, name.size(), name) == 0 &&
           component[name.size()] == '#' &&
           component.compare(name.size() + 1, std::string::npos, std::to_string(p.GetIndex())) == 0;
}
}  // namespace

// Resolves one component per pass, then continues in the members of the parameter found. The first
// match in a list wins, and a component without a match gives null. The result stays owned by the
// layout.
Parameter* VqCfgConfigLayout::FindParameter(const std::string& dottedName) const {
    std::string rest = mscToUpperCopy(dottedName);
    const Parameter::List* list = &parameters_;
    while (true) {
        const size_t dot = rest.find('.');
        const bool last = dot == std::string::npos;
        const std::string component = last ? rest : rest.substr(0, dot);
        Parameter* found = nullptr;
        for (Parameter* p : *list) {
            if (NamesComponent(*p, component)) {
                found = p;
                break;
            }
        }
        if (!found || last) return found;
        rest = rest.substr(dot + 1);
        list = &found->GetMembers();
    }
}

// Counts the siblings of the same name, the parameter itself included; a root's siblings are the
// layout's own list. Anything but an array element gives 0.
uint16_t VqCfgConfigLayout::CountElements(const Parameter* parameter) const {
    if (!parameter || !parameter->IsArrayElement()) return 0;
    const Parameter::List& list =
        parameter->GetParent() ? parameter->GetParent()->GetMembers() : parameters_;
    uint16_t count = 0;
    for (const Parameter* p : list) {
        if (p->GetName() == parameter->GetName()) ++count;
    }
    return count;
}

// Address just past the last byte. For a structure it is the end of its last member, so members
// must be listed in ascending address order. A word at 0x10 ends at 0x12.
uint32_t VqCfgConfigLayout::GetEndAddress(const Parameter& parameter) {
    if (parameter.GetType() == STRUCTURE) {
        const auto& members = parameter.GetMembers();
        return members.empty() ? parameter.GetAddress() : GetEndAddress(*members.back());
    }
    if (parameter.GetType() == STRING) return parameter.GetAddress() + parameter.GetCount();
    return parameter.GetAddress() + Parameter::GetElementSize(parameter.GetType());
}

// Distance between neighbouring array elements, measured from the first leaf rather than from the
// structure's own address. A word at 0x100 followed by a 10-character string at 0x102 ends at
// 0x10C, which gives a stride of 12.
uint32_t VqCfgConfigLayout::GetArrayStride(const Parameter& prototype) {
    const Parameter* leaf = &prototype;
    while (leaf->GetType() == STRUCTURE && !leaf->GetMembers().empty()) {
        leaf = leaf->GetMembers().front();
    }
    return GetEndAddress(prototype) - leaf->GetAddress();
}

// Element i lies i strides above the prototype: with a stride of 12, element 2 is moved up by 24.
// The prototype itself is not added and stays with the caller.
void VqCfgConfigLayout::ExpandArray(const Parameter& prototype, uint32_t elementCount) {
    const uint32_t stride = GetArrayStride(prototype);
    for (uint32_t i = 0; i < elementCount; ++i) {
        auto element = std::make_unique<Parameter>(prototype, i, i * stride);
        // A refused element is still held by the unique_ptr and deleted. The prototype must be
        // marked as an array element, or every clone after the first is dropped as a duplicate
        // name.
        if (AddParameter(element.get())) element.release();
    }
}

// --- depth-first walk ---

VqCfgConfigLayout::SerialIterator::SerialIterator(const VqCfgConfigLayout& layout)
    : layout_(layout) {
    // The top list stays at the bottom of the path for the whole walk, so path_ is never empty.
    // The path points into the layout's lists, so the layout must outlive the iterator.
    path_.push_back({&layout_.GetParameters(), 0});
}

bool VqCfgConfigLayout::SerialIterator::HasMore() const {
    return !(path_.size() == 1 && path_.back().index >= path_.back().list->size());
}

// Returns a container before its members: for A holding B and C, followed by D, the order is A, B,
// C, D. Null means that the top list is used up, and further calls keep giving null.
const Parameter* VqCfgConfigLayout::SerialIterator::Next() {
    while (path_.back().index >= path_.back().list->size()) {
        if (path_.size() == 1) return nullptr;
        // Back to the container's list; its position already stands after the container.
        path_.pop_back();
    }
    Position& current = path_.back();
    const Parameter* p = (*current.list)[current.index++];
    if (!p->GetMembers().empty()) path_.push_back({&p->GetMembers(), 0});
    return p;
}

// Stores the result as well as returning it, so a loop can fetch and test in one condition.
const Parameter* VqCfgConfigLayout::SerialIterator::Next(const Parameter*& out) {
    out = Next();
    return out;
}
