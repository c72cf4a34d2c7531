// The result codes of dispatch calls with the values the automation model gives them.
#pragma once

#include <cstdint>

using HRESULT_T = int32_t;

// Gives dispatch calls one set of result codes as signed 32-bit values, so that success is zero
// and each failure code here, having its top bit set, is negative.
constexpr HRESULT_T S_OK_ = 0;
// The codes are usually written as unsigned hex, which does not fit a positive int32_t, so the
// conversion is spelled out once here: 0x80004005 becomes -2147467259. Being constexpr, it leaves
// the codes usable as compile-time constants.
constexpr HRESULT_T AutoCode(uint32_t v) { return static_cast<HRESULT_T>(v); }

constexpr HRESULT_T E_FAIL_ = AutoCode(0x80004005);
constexpr HRESULT_T E_INVALIDARG_ = AutoCode(0x80070057);
constexpr HRESULT_T DISP_E_UNKNOWNINTERFACE = AutoCode(0x80020001);
constexpr HRESULT_T DISP_E_MEMBERNOTFOUND = AutoCode(0x80020003);
constexpr HRESULT_T DISP_E_PARAMNOTFOUND = AutoCode(0x80020004);
constexpr HRESULT_T DISP_E_TYPEMISMATCH = AutoCode(0x80020005);
constexpr HRESULT_T DISP_E_UNKNOWNNAME = AutoCode(0x80020006);
constexpr HRESULT_T DISP_E_BADVARTYPE = AutoCode(0x80020008);
constexpr HRESULT_T DISP_E_EXCEPTION = AutoCode(0x80020009);
constexpr HRESULT_T DISP_E_OVERFLOW = AutoCode(0x8002000A);
constexpr HRESULT_T DISP_E_BADPARAMCOUNT = AutoCode(0x8002000E);
constexpr HRESULT_T DISP_E_PARAMNOTOPTIONAL = AutoCode(0x8002000F);
constexpr HRESULT_T RPC_E_DISCONNECTED = AutoCode(0x80010108);
constexpr HRESULT_T RPC_E_SERVERCALL_RETRYLATER = AutoCode(0x8001010A);
constexpr HRESULT_T CO_E_CLASSSTRING = AutoCode(0x800401F3);
constexpr HRESULT_T MK_E_CANTOPENFILE = AutoCode(0x800401EA);
