/*
 * Loads particle system definitions from pak files and keeps them by id. Load reads an index XML
 * and follows its `system` elements, each of which names a file and an id. ReadSystem parses that
 * file's `particles` root, where each child element carries a `value` attribute, into a
 * ParticleSystemInfo and resolves its image by id. The parsed records are stored in mSystems. Find
 * hands out copies of them, so it finds nothing until Load has run.
 */
#include "game/effects/ParticleLibraryManager.h"

#include "framework/sound/SoundFiles.h"
#include "framework/resources/ResourceHelpers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>
#include <vector>

namespace {

// Reads the whole pak file, then parses it as text in the legacy encoding. When the first three
// bytes match the given prefix, they are skipped. Returns false when the read fails, when parsing
// reports an error, or when there is no root element.
bool LoadXml(const std::string& path, TiXmlDocument& doc)
{
    std::vector<uint8_t> bytes;
    if (!Kivo::ReadPakFile(path, bytes))
        return false;
    std::string text(bytes.begin(), bytes.end());
    const char* start = text.c_str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start += 3;
    doc.Parse(start, nullptr, TIXML_ENCODING_LEGACY);
    return !doc.Error() && doc.RootElement();
}

// The "value" of the child element `name`, or null when the element or its
// value is missing (the field then keeps its default).
const char* Value(const TiXmlElement* root, const char* name)
{
    const TiXmlElement* e = root->FirstChildElement(name);
    return e ? e->Attribute("value") : nullptr;
}

// A missing element leaves `out` unchanged. Text that is not a number parses as 0. "1e40" is
// finite as a double but above FLT_MAX, so it becomes 0, and so does "nan".
void ReadFloat(const TiXmlElement* root, const char* name, float& out)
{
    if (const char* v = Value(root, name)) {
        const double d = std::strtod(v, nullptr);
        // A value beyond the float range would turn into infinity.
        out = std::isfinite(d) && std::fabs(d) <= FLT_MAX ? static_cast<float>(d) : 0.0f;
    }
}

// The value is hex in AARRGGBB order, each byte scaled to 0..1. For example, "FF8000FF" gives a=1,
// r=128/255, g=0, b=1. Text that is not hex gives 0, so every channel is 0.
void ReadColor(const TiXmlElement* root, const char* name, ParticleColor& out)
{
    const char* v = Value(root, name);
    if (!v)
        return;
    const unsigned long c = std::strtoul(v, nullptr, 16);
    out.a = float((c >> 24) & 0xFF) / 255.0f;
    out.r = float((c >> 16) & 0xFF) / 255.0f;
    out.g = float((c >> 8) & 0xFF) / 255.0f;
    out.b = float(c & 0xFF) / 255.0f;
}

} // namespace

// Fails without touching `s` unless the root is named "particles". Otherwise `s` is reset first,
// so a field absent from this file takes the default rather than a value left from an earlier
// read.
bool ParticleLibraryManager::ReadSystem(const TiXmlElement* root, ParticleSystemInfo& s)
{
    if (!root || std::strcmp(root->Value(), "particles") != 0)
        return false;
    s = ParticleSystemInfo();
    if (const char* v = Value(root, "emission")) {
        // A negative rate emits nothing. A large one is kept: a step emits
        // no more than the free slots; past the 32 bits it is the largest.
        const long long e = std::strtoll(v, nullptr, 10);
        // For example, "-5" becomes 0 and "9999999999" becomes INT_MAX.
        s.emission = static_cast<int>(std::clamp<long long>(e, 0, INT_MAX));
    }
    ReadFloat(root, "lifetime", s.lifetime);
    ReadFloat(root, "particle_life_min", s.particleLifeMin);
    ReadFloat(root, "particle_life_max", s.particleLifeMax);
    ReadFloat(root, "direction", s.direction);
    ReadFloat(root, "spread", s.spread);
    if (const char* v = Value(root, "relative"))
        s.relative = std::strtol(v, nullptr, 10) != 0;
    ReadFloat(root, "speed_min", s.speedMin);
    ReadFloat(root, "speed_max", s.speedMax);
    ReadFloat(root, "gravity_min", s.gravityMin);
    ReadFloat(root, "gravity_max", s.gravityMax);
    ReadFloat(root, "radial_acc_min", s.radialAccMin);
    ReadFloat(root, "radial_acc_max", s.radialAccMax);
    ReadFloat(root, "tan_acc_min", s.tangentialAccMin);
    ReadFloat(root, "tan_acc_max", s.tangentialAccMax);
    ReadFloat(root, "size_start", s.sizeStart);
    ReadFloat(root, "size_end", s.sizeEnd);
    ReadFloat(root, "size_var", s.sizeVar);
    ReadFloat(root, "spin_start", s.spinStart);
    ReadFloat(root, "spin_end", s.spinEnd);
    ReadFloat(root, "spin_var", s.spinVar);
    ReadColor(root, "color_start", s.colorStart);
    ReadColor(root, "color_end", s.colorEnd);
    ReadFloat(root, "color_var", s.colorVar);
    ReadFloat(root, "alpha_var", s.alphaVar);
    if (const char* v = Value(root, "color_blend"))
        s.blend = static_cast<unsigned char>(std::strtol(v, nullptr, 10));
    ReadFloat(root, "born_width", s.bornWidth);
    ReadFloat(root, "born_height", s.bornHeight);
    ReadFloat(root, "wave_size", s.waveSize);
    ReadFloat(root, "wave_speed", s.waveSpeed);
    ReadFloat(root, "alpha_repeat", s.alphaRepeat);
    if (const char* v = Value(root, "image_id"))
        s.imageId = v;
    // An empty id gives a null image without any lookup.
    s.image = s.imageId.empty() ? nullptr : GetImageById(s.imageId);
    return true;
}

// Returns false only when the index itself cannot be loaded. A system entry that lacks `file` or
// `id`, or whose file fails to load or parse, is skipped, and the call still returns true.
// mSystems is not cleared, so a second Load merges into what is already there.
bool ParticleLibraryManager::Load(const std::string& indexPath)
{
    TiXmlDocument index;
    if (!LoadXml(indexPath, index))
        return false;
    for (const TiXmlElement* e = index.RootElement()->FirstChildElement("system"); e;
         e = e->NextSiblingElement("system")) {
        const char* file = e->Attribute("file");
        const char* id = e->Attribute("id");
        if (!file || !id)
            continue;
        TiXmlDocument doc;
        ParticleSystemInfo info;
        // The `file` attribute is passed to the pak reader as it stands.
        if (LoadXml(file, doc) && ReadSystem(doc.RootElement(), info))
            mSystems[id] = std::move(info); // a later id replaces the earlier
    }
    return true;
}

// Copies the record into `out`. When the id is unknown, `out` is left unchanged.
bool ParticleLibraryManager::Find(const std::string& id, ParticleSystemInfo& out) const
{
    auto it = mSystems.find(id);
    if (it == mSystems.end())
        return false;
    out = it->second;
    return true;
}

ParticleLibraryManager* GetParticleLibraryManager() { return ParticleLibraryManager::Instance(); }
