#pragma once

// A class becomes persistent by deriving from UlvoPersistObject<T> and describing its fields once,
// in Persist(version, exchange), which serves saving and loading alike.
#include "UlvoPersistDDX.h"
#include "UlvoPersistStream.h"

#include <string>
#include <typeinfo>

namespace pz::UlvoPersist
{
class IUlvoPersist
{
public:
    virtual ~IUlvoPersist() = default;
    // Called by the parent's Xfer just before and just after this object is saved or loaded.
    virtual Result OnPersistBegin(UlvoPersistDDX& ddx) = 0;
    virtual Result OnPersistEnd(UlvoPersistDDX& ddx) = 0;
    // Exchanges the fields one schema version added.
    virtual Result Persist(uint16_t version, UlvoPersistDDX& ddx) = 0;
};

// The schema operations shared by every UlvoPersistObject<T>; the template only names the class.
class UlvoPersistObjectBase : public UlvoPersistStream, public IUlvoPersist
{
public:
    Result LoadSchema(uint32_t chunkId, uint16_t version, IBasicStream* stream, uint64_t bodySize) override;
    Result SaveSchema(uint32_t chunkId, uint16_t version, IBasicStream* stream, uint64_t* written, bool clearModified) override;
    Result MeasureSchema(uint32_t chunkId, uint16_t version, uint64_t* size) override;

    Result OnPersistBegin(UlvoPersistDDX&) override { return Result_Success; }
    Result OnPersistEnd(UlvoPersistDDX&) override { return Result_Success; }
    IUlvoPersist* GetPersistHooks() final { return this; }

protected:
    // The qualified class name used in log lines.
    virtual const char* GetPersistClassName() const = 0;
};

// T may declare `static constexpr const char* PersistClassName = "pryx::Region";` for its log lines.
template <class T>
class UlvoPersistObject : public UlvoPersistObjectBase
{
protected:
    const char* GetPersistClassName() const override
    {
        if constexpr (requires { T::PersistClassName; })
            return T::PersistClassName;
        else
            return typeid(T).name();
    }
};
} // namespace pz::UlvoPersist
