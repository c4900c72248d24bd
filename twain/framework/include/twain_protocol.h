// TWAIN protocol records, constants and entry-point types shared by the data source, the Data Source
// Manager and the client library.
//
// Records use 2-byte packing and fixed-width integers; handle and pointer fields are as wide as a
// pointer of the build (8 bytes in 64-bit builds, 4 in 32-bit builds). Every record size is checked at
// compile time for both word sizes. Entry points use the C calling convention.
#pragma once

#ifndef __cplusplus
#error "twain_protocol.h is a C++ header"
#endif

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------------

using TW_INT8 = std::int8_t;
using TW_INT16 = std::int16_t;
using TW_INT32 = std::int32_t;
using TW_UINT8 = std::uint8_t;
using TW_UINT16 = std::uint16_t;
using TW_UINT32 = std::uint32_t;
using TW_BOOL = std::uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;
using TW_UINTPTR = std::uintptr_t;

// Measured by the compiler that builds the including source, so the layout checks at the end of
// the header test the word size of that particular build.
constexpr std::size_t kTwPointerSize = sizeof(void*);
// The size checks know two expected values per record. Without this line, a build with another
// pointer width would fall into the 32-bit branch of bySize and fail with misleading messages.
static_assert(kTwPointerSize == 8 || kTwPointerSize == 4, "TWAIN records need 4- or 8-byte pointers");

// Fixed-length strings: room for 32, 64, 128 and 255 characters and a NUL (padded to an even size).
using TW_STR32 = char[34];
using TW_STR64 = char[66];
using TW_STR128 = char[130];
using TW_STR255 = char[256];

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
// Says that the operation failed but not why. The reason is a TWCC_ code, fetched with a separate
// DAT_STATUS / MSG_GET call that fills TW_STATUS.
constexpr TW_UINT16 TWRC_FAILURE = 1;
// Not a failure: the operation was carried out, but perhaps not exactly as asked, for example with
// a value replaced by the nearest supported one. The caller should read the value back.
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
constexpr TW_UINT16 TWRC_DSEVENT = 4;
// Answer to MSG_PROCESSEVENT for a window message that does not belong to the source. The
// application must then dispatch the message itself; after TWRC_DSEVENT it must not.
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
// A good result that differs from TWRC_SUCCESS. In a strip-wise memory transfer, TWRC_SUCCESS
// means that more strips follow and TWRC_XFERDONE marks the last one, so a loop that tests for
// zero alone would treat the final strip as an error.
constexpr TW_UINT16 TWRC_XFERDONE = 6;
// Ends a MSG_GETFIRST / MSG_GETNEXT walk. The record passed with that last call holds no further
// entry.
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;
constexpr TW_UINT16 TWRC_INFONOTSUPPORTED = 8;
constexpr TW_UINT16 TWRC_DATANOTAVAILABLE = 9;
constexpr TW_UINT16 TWRC_BUSY = 10;
constexpr TW_UINT16 TWRC_SCANNERLOCKED = 11;

// Condition codes.
constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 4;
constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
constexpr TW_UINT16 TWCC_BADCAP = 6;
// The numbering jumps from 6 to 9 here, so a message table indexed by condition code needs entries
// for the gap.
constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
constexpr TW_UINT16 TWCC_BADVALUE = 10;
// The operation itself may be valid, but it was issued in the wrong state of the session, for
// example a transfer before the source announced that an image is ready.
constexpr TW_UINT16 TWCC_SEQERROR = 11;
constexpr TW_UINT16 TWCC_BADDEST = 12;
constexpr TW_UINT16 TWCC_CAPUNSUPPORTED = 13;
constexpr TW_UINT16 TWCC_CAPBADOPERATION = 14;
constexpr TW_UINT16 TWCC_CAPSEQERROR = 15;
constexpr TW_UINT16 TWCC_DENIED = 16;
constexpr TW_UINT16 TWCC_FILEEXISTS = 17;
constexpr TW_UINT16 TWCC_FILENOTFOUND = 18;
constexpr TW_UINT16 TWCC_NOTEMPTY = 19;
constexpr TW_UINT16 TWCC_PAPERJAM = 20;
constexpr TW_UINT16 TWCC_PAPERDOUBLEFEED = 21;
constexpr TW_UINT16 TWCC_FILEWRITEERROR = 22;
constexpr TW_UINT16 TWCC_CHECKDEVICEONLINE = 23;
constexpr TW_UINT16 TWCC_INTERLOCK = 24;
constexpr TW_UINT16 TWCC_DAMAGEDCORNER = 25;
constexpr TW_UINT16 TWCC_FOCUSERROR = 26;
constexpr TW_UINT16 TWCC_DOCTOOLIGHT = 27;
constexpr TW_UINT16 TWCC_DOCTOODARK = 28;
constexpr TW_UINT16 TWCC_NOMEDIA = 29;

// Data groups and the SupportedGroups flags of an identity.
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;
constexpr TW_UINT32 DG_AUDIO = 0x0004;
// Keeps the low 16 bits, which separates the data groups from the DF_ flags stored in the same
// 32-bit field. For example, 0x40000003 & 0xFFFF gives 0x0003, which is DG_CONTROL | DG_IMAGE.
constexpr TW_UINT32 DG_MASK = 0xFFFF;
// The DF_ flags lie above DG_MASK, so they can be OR-ed into SupportedGroups without changing the
// groups. They state which side supports the 2.x protocol: manager, application or source.
constexpr TW_UINT32 DF_DSM2 = 0x10000000;
constexpr TW_UINT32 DF_APP2 = 0x20000000;
constexpr TW_UINT32 DF_DS2 = 0x40000000;

// Data argument types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
// Ids from here upward have the top bit of the 16-bit value set and are left to vendors.
// MSG_CUSTOMBASE and CAP_CUSTOMBASE divide their ranges in the same way.
constexpr TW_UINT16 DAT_CUSTOMBASE = 0x8000;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_XFERGROUP = 0x000A;
constexpr TW_UINT16 DAT_CUSTOMDSDATA = 0x000C;
constexpr TW_UINT16 DAT_DEVICEEVENT = 0x000D;
constexpr TW_UINT16 DAT_FILESYSTEM = 0x000E;
constexpr TW_UINT16 DAT_PASSTHRU = 0x000F;
constexpr TW_UINT16 DAT_CALLBACK = 0x0010;
constexpr TW_UINT16 DAT_STATUSUTF8 = 0x0011;
constexpr TW_UINT16 DAT_CALLBACK2 = 0x0012;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
constexpr TW_UINT16 DAT_CIECOLOR = 0x0106;
constexpr TW_UINT16 DAT_GRAYRESPONSE = 0x0107;
constexpr TW_UINT16 DAT_RGBRESPONSE = 0x0108;
constexpr TW_UINT16 DAT_JPEGCOMPRESSION = 0x0109;
constexpr TW_UINT16 DAT_PALETTE8 = 0x010A;
constexpr TW_UINT16 DAT_EXTIMAGEINFO = 0x010B;
constexpr TW_UINT16 DAT_FILTER = 0x010C;
constexpr TW_UINT16 DAT_AUDIOFILEXFER = 0x0201;
constexpr TW_UINT16 DAT_AUDIOINFO = 0x0202;
constexpr TW_UINT16 DAT_AUDIONATIVEXFER = 0x0203;
// From here the high byte no longer tells the data group. 0x01xx ids are image and 0x02xx ids
// audio, but this block mixes image operations with DAT_ENTRYPOINT, which belongs to DG_CONTROL.
// The group must be passed explicitly, not derived from the id.
constexpr TW_UINT16 DAT_ICCPROFILE = 0x0401;
constexpr TW_UINT16 DAT_IMAGEMEMFILEXFER = 0x0402;
constexpr TW_UINT16 DAT_ENTRYPOINT = 0x0403;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_CUSTOMBASE = 0x8000;
// Message numbers overlap with data argument types: MSG_GET equals DAT_CAPABILITY, and
// MSG_USERSELECT equals DAT_ENTRYPOINT. Both are TW_UINT16 and sit next to each other in the entry
// points, so the compiler accepts swapped arguments.
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
constexpr TW_UINT16 MSG_GETHELP = 0x0009;
constexpr TW_UINT16 MSG_GETLABEL = 0x000A;
constexpr TW_UINT16 MSG_GETLABELENUM = 0x000B;
constexpr TW_UINT16 MSG_SETCONSTRAINT = 0x000C;
// This message and the next three travel from the source to the application. They arrive in
// TW_EVENT.TWMessage or through a registered callback, unlike the operations that the application
// requests.
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
constexpr TW_UINT16 MSG_DEVICEEVENT = 0x0104;
// The session messages nest: open the manager, open a source, enable it, then disable it, close it
// and close the manager. A call out of this order is answered with TWCC_SEQERROR.
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
// Sent with DAT_PENDINGXFERS after each image, even when the image was read completely. It
// releases the finished transfer and returns the new count; without it the source cannot move on
// to the next image.
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
constexpr TW_UINT16 MSG_STOPFEEDER = 0x0702;
constexpr TW_UINT16 MSG_CHANGEDIRECTORY = 0x0801;
constexpr TW_UINT16 MSG_CREATEDIRECTORY = 0x0802;
constexpr TW_UINT16 MSG_DELETE = 0x0803;
constexpr TW_UINT16 MSG_FORMATMEDIA = 0x0804;
constexpr TW_UINT16 MSG_GETCLOSE = 0x0805;
constexpr TW_UINT16 MSG_GETFIRSTFILE = 0x0806;
constexpr TW_UINT16 MSG_GETINFO = 0x0807;
constexpr TW_UINT16 MSG_GETNEXTFILE = 0x0808;
constexpr TW_UINT16 MSG_RENAME = 0x0809;
constexpr TW_UINT16 MSG_COPY = 0x080A;
constexpr TW_UINT16 MSG_AUTOMATICCAPTUREDIRECTORY = 0x080B;
constexpr TW_UINT16 MSG_PASSTHRU = 0x0901;
constexpr TW_UINT16 MSG_REGISTER_CALLBACK = 0x0902;
constexpr TW_UINT16 MSG_RESETALL = 0x0A01;

// Container kinds; the "don't care" values fill a field an operation does not use.
constexpr TW_UINT16 TWON_ARRAY = 3;
// A container kind selects the record used to read the locked hContainer block: 3 for TW_ARRAY, 4
// for TW_ENUMERATION, 5 for TW_ONEVALUE and 6 for TW_RANGE. Casting before checking the kind would
// misread the fields after ItemType.
constexpr TW_UINT16 TWON_ENUMERATION = 4;
constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_RANGE = 6;
constexpr TW_UINT16 TWON_ICONID = 962;
constexpr TW_UINT16 TWON_DSMID = 461;
constexpr TW_UINT16 TWON_DSMCODEID = 63;
constexpr TW_UINT8 TWON_DONTCARE8 = 0xFF;
// Choose the constant by the width of the field. In a 32-bit field, 0xFFFF is an ordinary number
// and does not compare equal to TWON_DONTCARE32.
constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
constexpr TW_UINT32 TWON_DONTCARE32 = 0xFFFFFFFF;

// Item types of containers and extended image information.
constexpr TW_UINT16 TWTY_INT8 = 0x0000;
constexpr TW_UINT16 TWTY_INT16 = 0x0001;
constexpr TW_UINT16 TWTY_INT32 = 0x0002;
constexpr TW_UINT16 TWTY_UINT8 = 0x0003;
constexpr TW_UINT16 TWTY_UINT16 = 0x0004;
constexpr TW_UINT16 TWTY_UINT32 = 0x0005;
// Items of this type take two bytes, as TW_BOOL is a 16-bit integer. Stepping through a list with
// the size of the C++ bool would read wrong values.
constexpr TW_UINT16 TWTY_BOOL = 0x0006;
constexpr TW_UINT16 TWTY_FIX32 = 0x0007;
constexpr TW_UINT16 TWTY_FRAME = 0x0008;
constexpr TW_UINT16 TWTY_STR32 = 0x0009;
// String items occupy their full fixed array whatever the text length: 34, 66, 130 and 256 bytes
// for the four types. The third TWTY_STR32 item of a list therefore starts 68 bytes after the
// first.
constexpr TW_UINT16 TWTY_STR64 = 0x000A;
constexpr TW_UINT16 TWTY_STR128 = 0x000B;
constexpr TW_UINT16 TWTY_STR255 = 0x000C;
// The ids jump from 0x000C to 0x000F, so an item size table indexed by type must cover the gap.
// Items of this type are as wide as a pointer and differ in size between 32- and 64-bit builds.
constexpr TW_UINT16 TWTY_HANDLE = 0x000F;

// Query-support flags of MSG_QUERYSUPPORT.
constexpr TW_UINT32 TWQC_GET = 0x0001;
// The flags are single bits and do not match the message numbers: TWQC_SET is 2, while MSG_SET is
// 6. A capability that can be read, set and reset, with current and default values, reports 0x01 +
// 0x02 + 0x04 + 0x08 + 0x10 = 0x1F.
constexpr TW_UINT32 TWQC_SET = 0x0002;
constexpr TW_UINT32 TWQC_GETDEFAULT = 0x0004;
constexpr TW_UINT32 TWQC_GETCURRENT = 0x0008;
constexpr TW_UINT32 TWQC_RESET = 0x0010;
constexpr TW_UINT32 TWQC_SETCONSTRAINT = 0x0020;
constexpr TW_UINT32 TWQC_CONSTRAINABLE = 0x0040;
constexpr TW_UINT32 TWQC_GETHELP = 0x0100;
constexpr TW_UINT32 TWQC_GETLABEL = 0x0200;
constexpr TW_UINT32 TWQC_GETLABELENUM = 0x0400;

// Memory flags of TW_MEMORY and TW_INFO.
constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
constexpr TW_UINT32 TWMF_DSMOWNS = 0x0002;
constexpr TW_UINT32 TWMF_DSOWNS = 0x0004;
// Ownership and form are separate bits that are combined, for example TWMF_APPOWNS | TWMF_POINTER
// = 0x0009. With TWMF_POINTER the memory can be used directly; with TWMF_HANDLE it must be locked
// first.
constexpr TW_UINT32 TWMF_POINTER = 0x0008;
constexpr TW_UINT32 TWMF_HANDLE = 0x0010;

// Transfer mechanisms (ICAP_XFERMECH).
constexpr TW_UINT16 TWSX_NATIVE = 0;
constexpr TW_UINT16 TWSX_FILE = 1;
constexpr TW_UINT16 TWSX_MEMORY = 2;
// The value 3 is skipped. The mechanism decides which transfer operation is valid; this one goes
// with DAT_IMAGEMEMFILEXFER, which delivers the bytes of an image file through memory buffers.
constexpr TW_UINT16 TWSX_MEMFILE = 4;

// Pixel types (ICAP_PIXELTYPE).
constexpr TW_UINT16 TWPT_BW = 0;
constexpr TW_UINT16 TWPT_GRAY = 1;
constexpr TW_UINT16 TWPT_RGB = 2;
constexpr TW_UINT16 TWPT_PALETTE = 3;
constexpr TW_UINT16 TWPT_CMY = 4;
constexpr TW_UINT16 TWPT_CMYK = 5;
constexpr TW_UINT16 TWPT_YUV = 6;
constexpr TW_UINT16 TWPT_YUVK = 7;
constexpr TW_UINT16 TWPT_CIEXYZ = 8;
constexpr TW_UINT16 TWPT_LAB = 9;
constexpr TW_UINT16 TWPT_SRGB = 10;
constexpr TW_UINT16 TWPT_SCRGB = 11;
constexpr TW_UINT16 TWPT_INFRARED = 16;

// Compressions (ICAP_COMPRESSION).
constexpr TW_UINT16 TWCP_NONE = 0;
constexpr TW_UINT16 TWCP_PACKBITS = 1;
constexpr TW_UINT16 TWCP_GROUP31D = 2;
constexpr TW_UINT16 TWCP_GROUP31DEOL = 3;
constexpr TW_UINT16 TWCP_GROUP32D = 4;
constexpr TW_UINT16 TWCP_GROUP4 = 5;
constexpr TW_UINT16 TWCP_JPEG = 6;
constexpr TW_UINT16 TWCP_LZW = 7;
constexpr TW_UINT16 TWCP_JBIG = 8;
constexpr TW_UINT16 TWCP_PNG = 9;
constexpr TW_UINT16 TWCP_RLE4 = 10;
constexpr TW_UINT16 TWCP_RLE8 = 11;
constexpr TW_UINT16 TWCP_BITFIELDS = 12;
constexpr TW_UINT16 TWCP_ZIP = 13;
constexpr TW_UINT16 TWCP_JPEG2000 = 14;

// Image file formats (ICAP_IMAGEFILEFORMAT).
constexpr TW_UINT16 TWFF_TIFF = 0;
constexpr TW_UINT16 TWFF_PICT = 1;
constexpr TW_UINT16 TWFF_BMP = 2;
constexpr TW_UINT16 TWFF_XBM = 3;
constexpr TW_UINT16 TWFF_JFIF = 4;
constexpr TW_UINT16 TWFF_FPX = 5;
constexpr TW_UINT16 TWFF_TIFFMULTI = 6;
constexpr TW_UINT16 TWFF_PNG = 7;
constexpr TW_UINT16 TWFF_SPIFF = 8;
constexpr TW_UINT16 TWFF_EXIF = 9;
constexpr TW_UINT16 TWFF_PDF = 10;
constexpr TW_UINT16 TWFF_JP2 = 11;
// The value 12 is skipped, so the formats cannot be walked as an unbroken range.
constexpr TW_UINT16 TWFF_JPX = 13;
constexpr TW_UINT16 TWFF_DEJAVU = 14;
constexpr TW_UINT16 TWFF_PDFA = 15;
constexpr TW_UINT16 TWFF_PDFA2 = 16;
constexpr TW_UINT16 TWFF_PDFRASTER = 17;

// Units (ICAP_UNITS).
constexpr TW_UINT16 TWUN_INCHES = 0;
// The unit gives meaning to resolutions and frames, so set it before them. 300 dots per inch is
// the same density as about 118.11 per centimetre (300 / 2.54), and a number kept across a change
// of unit describes another size.
constexpr TW_UINT16 TWUN_CENTIMETERS = 1;
constexpr TW_UINT16 TWUN_PICAS = 2;
constexpr TW_UINT16 TWUN_POINTS = 3;
constexpr TW_UINT16 TWUN_TWIPS = 4;
constexpr TW_UINT16 TWUN_PIXELS = 5;
constexpr TW_UINT16 TWUN_MILLIMETERS = 6;

// Orientations (ICAP_ORIENTATION) and rotations.
constexpr TW_UINT16 TWOR_ROT0 = 0;
constexpr TW_UINT16 TWOR_ROT90 = 1;
constexpr TW_UINT16 TWOR_ROT180 = 2;
constexpr TW_UINT16 TWOR_ROT270 = 3;
constexpr TW_UINT16 TWOR_PORTRAIT = TWOR_ROT0;
// Landscape is an alias of the 270 degree rotation, not of 90. Because the two aliases repeat
// existing values, a switch cannot list TWOR_PORTRAIT beside TWOR_ROT0 or TWOR_LANDSCAPE beside
// TWOR_ROT270.
constexpr TW_UINT16 TWOR_LANDSCAPE = TWOR_ROT270;
constexpr TW_UINT16 TWOR_AUTO = 4;
constexpr TW_UINT16 TWOR_AUTOTEXT = 5;
constexpr TW_UINT16 TWOR_AUTOPICTURE = 6;

// Bit order (ICAP_BITORDER), pixel flavour (ICAP_PIXELFLAVOR), planar or chunky (ICAP_PLANARCHUNKY).
constexpr TW_UINT16 TWBO_LSBFIRST = 0;
constexpr TW_UINT16 TWBO_MSBFIRST = 1;
constexpr TW_UINT16 TWPF_CHOCOLATE = 0;
// The flavour tells which end of the scale zero stands for: darkest for chocolate, lightest for
// vanilla. A 1-bit data byte 0xFF is eight white pixels in chocolate and eight black ones in
// vanilla, so ignoring it gives a negative.
constexpr TW_UINT16 TWPF_VANILLA = 1;
constexpr TW_UINT16 TWPC_CHUNKY = 0;
// Chunky data interleaves the samples of a pixel (RGBRGB), while planar data stores one colour
// plane after another (RR GG BB). Code that reads three adjacent bytes as one pixel works for
// chunky data alone.
constexpr TW_UINT16 TWPC_PLANAR = 1;

// Duplex kinds (CAP_DUPLEX).
constexpr TW_UINT16 TWDX_NONE = 0;
constexpr TW_UINT16 TWDX_1PASSDUPLEX = 1;
constexpr TW_UINT16 TWDX_2PASSDUPLEX = 2;

// Filters (ICAP_FILTER).
constexpr TW_UINT16 TWFT_RED = 0;
constexpr TW_UINT16 TWFT_GREEN = 1;
constexpr TW_UINT16 TWFT_BLUE = 2;
// No filter is 3, not 0. A zero-initialised value would select the red filter.
constexpr TW_UINT16 TWFT_NONE = 3;
constexpr TW_UINT16 TWFT_WHITE = 4;
constexpr TW_UINT16 TWFT_CYAN = 5;
constexpr TW_UINT16 TWFT_MAGENTA = 6;
constexpr TW_UINT16 TWFT_YELLOW = 7;
constexpr TW_UINT16 TWFT_BLACK = 8;

// Supported sizes (ICAP_SUPPORTEDSIZES), the ones a document scanner commonly offers.
constexpr TW_UINT16 TWSS_NONE = 0;
constexpr TW_UINT16 TWSS_A4 = 1;
// This value lies apart from the other JIS B sizes, which start at 34, and JISB4 (38) is followed
// directly by JISB6 (39). A paper size therefore has to be looked up and cannot be computed from
// its series number.
constexpr TW_UINT16 TWSS_JISB5 = 2;
constexpr TW_UINT16 TWSS_USLETTER = 3;
constexpr TW_UINT16 TWSS_USLEGAL = 4;
constexpr TW_UINT16 TWSS_A5 = 5;
constexpr TW_UINT16 TWSS_ISOB4 = 6;
constexpr TW_UINT16 TWSS_ISOB6 = 7;
constexpr TW_UINT16 TWSS_USLEDGER = 9;
constexpr TW_UINT16 TWSS_USEXECUTIVE = 10;
constexpr TW_UINT16 TWSS_A3 = 11;
constexpr TW_UINT16 TWSS_ISOB3 = 12;
constexpr TW_UINT16 TWSS_A6 = 13;
constexpr TW_UINT16 TWSS_C4 = 14;
constexpr TW_UINT16 TWSS_C5 = 15;
constexpr TW_UINT16 TWSS_C6 = 16;
constexpr TW_UINT16 TWSS_4A0 = 17;
constexpr TW_UINT16 TWSS_2A0 = 18;
constexpr TW_UINT16 TWSS_A0 = 19;
constexpr TW_UINT16 TWSS_A1 = 20;
constexpr TW_UINT16 TWSS_A2 = 21;
constexpr TW_UINT16 TWSS_A7 = 22;
constexpr TW_UINT16 TWSS_A8 = 23;
constexpr TW_UINT16 TWSS_A9 = 24;
constexpr TW_UINT16 TWSS_A10 = 25;
constexpr TW_UINT16 TWSS_ISOB0 = 26;
constexpr TW_UINT16 TWSS_ISOB1 = 27;
constexpr TW_UINT16 TWSS_ISOB2 = 28;
constexpr TW_UINT16 TWSS_ISOB5 = 29;
constexpr TW_UINT16 TWSS_ISOB7 = 30;
constexpr TW_UINT16 TWSS_ISOB8 = 31;
constexpr TW_UINT16 TWSS_ISOB9 = 32;
constexpr TW_UINT16 TWSS_ISOB10 = 33;
constexpr TW_UINT16 TWSS_JISB0 = 34;
constexpr TW_UINT16 TWSS_JISB1 = 35;
constexpr TW_UINT16 TWSS_JISB2 = 36;
constexpr TW_UINT16 TWSS_JISB3 = 37;
constexpr TW_UINT16 TWSS_JISB4 = 38;
constexpr TW_UINT16 TWSS_JISB6 = 39;
constexpr TW_UINT16 TWSS_JISB7 = 40;
constexpr TW_UINT16 TWSS_JISB8 = 41;
constexpr TW_UINT16 TWSS_JISB9 = 42;
constexpr TW_UINT16 TWSS_JISB10 = 43;
constexpr TW_UINT16 TWSS_BUSINESSCARD = 53;
// A selectable value that stands for the largest area the device supports. It is not a count of
// the sizes, whose numbering has gaps at 8 and between 43 and 53.
constexpr TW_UINT16 TWSS_MAXSIZE = 54;

// Languages and countries of TW_VERSION (the ones this suite uses).
constexpr TW_UINT16 TWLG_USERLOCALE = 0xFFFF;
// Zero is a real language, so a TW_VERSION that was cleared but not filled in claims to be Danish.
constexpr TW_UINT16 TWLG_DANISH = 0;
constexpr TW_UINT16 TWLG_DUTCH = 1;
constexpr TW_UINT16 TWLG_ENGLISH = 2;
constexpr TW_UINT16 TWLG_FRENCH = 6;
constexpr TW_UINT16 TWLG_GERMAN = 7;
constexpr TW_UINT16 TWLG_ITALIAN = 9;
constexpr TW_UINT16 TWLG_SPANISH = 11;
constexpr TW_UINT16 TWLG_USA = 13;
constexpr TW_UINT16 TWLG_CHINESE = 37;
constexpr TW_UINT16 TWLG_CHINESE_SIMPLIFIED = 39;
constexpr TW_UINT16 TWLG_CHINESE_TRADITIONAL = 41;
constexpr TW_UINT16 TWLG_JAPANESE = 50;
constexpr TW_UINT16 TWLG_KOREAN = 51;
constexpr TW_UINT16 TWCY_USA = 1;
constexpr TW_UINT16 TWCY_CHINA = 86;

// Device events (CAP_DEVICEEVENT, TW_DEVICEEVENT.Event).
constexpr TW_UINT16 TWDE_CUSTOMEVENTS = 0x8000;
// Zero is a real event, so a cleared TW_DEVICEEVENT cannot be told from this one by its Event
// field. Whether an event was delivered has to come from the return code.
constexpr TW_UINT16 TWDE_CHECKAUTOMATICCAPTURE = 0;
constexpr TW_UINT16 TWDE_CHECKBATTERY = 1;
constexpr TW_UINT16 TWDE_CHECKDEVICEONLINE = 2;
constexpr TW_UINT16 TWDE_CHECKFLASH = 3;
constexpr TW_UINT16 TWDE_CHECKPOWERSUPPLY = 4;
constexpr TW_UINT16 TWDE_CHECKRESOLUTION = 5;
constexpr TW_UINT16 TWDE_DEVICEADDED = 6;
constexpr TW_UINT16 TWDE_DEVICEOFFLINE = 7;
constexpr TW_UINT16 TWDE_DEVICEREADY = 8;
constexpr TW_UINT16 TWDE_DEVICEREMOVED = 9;
constexpr TW_UINT16 TWDE_IMAGECAPTURED = 10;
constexpr TW_UINT16 TWDE_IMAGEDELETED = 11;
constexpr TW_UINT16 TWDE_PAPERDOUBLEFEED = 12;
constexpr TW_UINT16 TWDE_PAPERJAM = 13;
constexpr TW_UINT16 TWDE_LAMPFAILURE = 14;
constexpr TW_UINT16 TWDE_POWERSAVE = 15;
constexpr TW_UINT16 TWDE_POWERSAVENOTIFY = 16;

// Capability ids: general (CAP_), image (ICAP_) and the start of the custom range.
constexpr TW_UINT16 CAP_CUSTOMBASE = 0x8000;
// The value is a signed 16-bit count in which -1 asks for as many images as are available. Read as
// unsigned it would look like 65535.
constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
// The four image ids 0x0100 to 0x0103 lie outside the 0x11xx block of the other ICAP_ ids. A range
// test for image capabilities must include both blocks.
constexpr TW_UINT16 ICAP_COMPRESSION = 0x0100;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
constexpr TW_UINT16 ICAP_UNITS = 0x0102;
constexpr TW_UINT16 ICAP_XFERMECH = 0x0103;
constexpr TW_UINT16 CAP_AUTHOR = 0x1000;
constexpr TW_UINT16 CAP_CAPTION = 0x1001;
constexpr TW_UINT16 CAP_FEEDERENABLED = 0x1002;
constexpr TW_UINT16 CAP_FEEDERLOADED = 0x1003;
constexpr TW_UINT16 CAP_TIMEDATE = 0x1004;
// Answered with a TW_ARRAY of 16-bit capability ids. A list of 40 ids needs a block of 6 + 40 * 2
// = 86 bytes.
constexpr TW_UINT16 CAP_SUPPORTEDCAPS = 0x1005;
constexpr TW_UINT16 CAP_EXTENDEDCAPS = 0x1006;
constexpr TW_UINT16 CAP_AUTOFEED = 0x1007;
constexpr TW_UINT16 CAP_CLEARPAGE = 0x1008;
constexpr TW_UINT16 CAP_FEEDPAGE = 0x1009;
constexpr TW_UINT16 CAP_REWINDPAGE = 0x100A;
constexpr TW_UINT16 CAP_INDICATORS = 0x100B;
constexpr TW_UINT16 CAP_PAPERDETECTABLE = 0x100D;
constexpr TW_UINT16 CAP_UICONTROLLABLE = 0x100E;
constexpr TW_UINT16 CAP_DEVICEONLINE = 0x100F;
constexpr TW_UINT16 CAP_AUTOSCAN = 0x1010;
constexpr TW_UINT16 CAP_THUMBNAILSENABLED = 0x1011;
constexpr TW_UINT16 CAP_DUPLEX = 0x1012;
// The switch that turns duplex scanning on or off. CAP_DUPLEX merely reports which kind of duplex
// the device has and does not show whether it is in use.
constexpr TW_UINT16 CAP_DUPLEXENABLED = 0x1013;
constexpr TW_UINT16 CAP_ENABLEDSUIONLY = 0x1014;
constexpr TW_UINT16 CAP_CUSTOMDSDATA = 0x1015;
constexpr TW_UINT16 CAP_ENDORSER = 0x1016;
constexpr TW_UINT16 CAP_JOBCONTROL = 0x1017;
constexpr TW_UINT16 CAP_ALARMS = 0x1018;
constexpr TW_UINT16 CAP_ALARMVOLUME = 0x1019;
constexpr TW_UINT16 CAP_AUTOMATICCAPTURE = 0x101A;
constexpr TW_UINT16 CAP_TIMEBEFOREFIRSTCAPTURE = 0x101B;
constexpr TW_UINT16 CAP_TIMEBETWEENCAPTURES = 0x101C;
constexpr TW_UINT16 CAP_CLEARBUFFERS = 0x101D;
constexpr TW_UINT16 CAP_MAXBATCHBUFFERS = 0x101E;
constexpr TW_UINT16 CAP_DEVICETIMEDATE = 0x101F;
constexpr TW_UINT16 CAP_POWERSUPPLY = 0x1020;
constexpr TW_UINT16 CAP_CAMERAPREVIEWUI = 0x1021;
constexpr TW_UINT16 CAP_DEVICEEVENT = 0x1022;
constexpr TW_UINT16 CAP_SERIALNUMBER = 0x1024;
constexpr TW_UINT16 CAP_PRINTER = 0x1026;
constexpr TW_UINT16 CAP_PRINTERENABLED = 0x1027;
constexpr TW_UINT16 CAP_PRINTERINDEX = 0x1028;
constexpr TW_UINT16 CAP_PRINTERMODE = 0x1029;
constexpr TW_UINT16 CAP_PRINTERSTRING = 0x102A;
constexpr TW_UINT16 CAP_PRINTERSUFFIX = 0x102B;
constexpr TW_UINT16 CAP_LANGUAGE = 0x102C;
constexpr TW_UINT16 CAP_FEEDERALIGNMENT = 0x102D;
constexpr TW_UINT16 CAP_FEEDERORDER = 0x102E;
constexpr TW_UINT16 CAP_REACQUIREALLOWED = 0x1030;
constexpr TW_UINT16 CAP_BATTERYMINUTES = 0x1032;
constexpr TW_UINT16 CAP_BATTERYPERCENTAGE = 0x1033;
constexpr TW_UINT16 CAP_CAMERASIDE = 0x1034;
constexpr TW_UINT16 CAP_SEGMENTED = 0x1035;
constexpr TW_UINT16 CAP_CAMERAENABLED = 0x1036;
constexpr TW_UINT16 CAP_CAMERAORDER = 0x1037;
constexpr TW_UINT16 CAP_MICRENABLED = 0x1038;
constexpr TW_UINT16 CAP_FEEDERPREP = 0x1039;
constexpr TW_UINT16 CAP_FEEDERPOCKET = 0x103A;
constexpr TW_UINT16 CAP_AUTOMATICSENSEMEDIUM = 0x103B;
constexpr TW_UINT16 CAP_CUSTOMINTERFACEGUID = 0x103C;
constexpr TW_UINT16 CAP_SUPPORTEDCAPSSEGMENTUNIQUE = 0x103D;
constexpr TW_UINT16 CAP_SUPPORTEDDATS = 0x103E;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTION = 0x103F;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTIONLENGTH = 0x1040;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTIONSENSITIVITY = 0x1041;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTIONRESPONSE = 0x1042;
constexpr TW_UINT16 CAP_PAPERHANDLING = 0x1043;
constexpr TW_UINT16 CAP_INDICATORSMODE = 0x1044;
constexpr TW_UINT16 CAP_PRINTERVERTICALOFFSET = 0x1045;
constexpr TW_UINT16 CAP_POWERSAVETIME = 0x1046;
constexpr TW_UINT16 CAP_SHEETCOUNT = 0x104F;
constexpr TW_UINT16 ICAP_AUTOBRIGHT = 0x1100;
constexpr TW_UINT16 ICAP_BRIGHTNESS = 0x1101;
constexpr TW_UINT16 ICAP_CONTRAST = 0x1103;
constexpr TW_UINT16 ICAP_CUSTHALFTONE = 0x1104;
constexpr TW_UINT16 ICAP_EXPOSURETIME = 0x1105;
constexpr TW_UINT16 ICAP_FILTER = 0x1106;
constexpr TW_UINT16 ICAP_FLASHUSED = 0x1107;
constexpr TW_UINT16 ICAP_GAMMA = 0x1108;
constexpr TW_UINT16 ICAP_HALFTONES = 0x1109;
constexpr TW_UINT16 ICAP_HIGHLIGHT = 0x110A;
constexpr TW_UINT16 ICAP_IMAGEFILEFORMAT = 0x110C;
constexpr TW_UINT16 ICAP_LAMPSTATE = 0x110D;
constexpr TW_UINT16 ICAP_LIGHTSOURCE = 0x110E;
constexpr TW_UINT16 ICAP_ORIENTATION = 0x1110;
constexpr TW_UINT16 ICAP_PHYSICALWIDTH = 0x1111;
constexpr TW_UINT16 ICAP_PHYSICALHEIGHT = 0x1112;
constexpr TW_UINT16 ICAP_SHADOW = 0x1113;
constexpr TW_UINT16 ICAP_FRAMES = 0x1114;
constexpr TW_UINT16 ICAP_XNATIVERESOLUTION = 0x1116;
constexpr TW_UINT16 ICAP_YNATIVERESOLUTION = 0x1117;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;
constexpr TW_UINT16 ICAP_MAXFRAMES = 0x111A;
constexpr TW_UINT16 ICAP_TILES = 0x111B;
constexpr TW_UINT16 ICAP_BITORDER = 0x111C;
constexpr TW_UINT16 ICAP_CCITTKFACTOR = 0x111D;
constexpr TW_UINT16 ICAP_LIGHTPATH = 0x111E;
constexpr TW_UINT16 ICAP_PIXELFLAVOR = 0x111F;
constexpr TW_UINT16 ICAP_PLANARCHUNKY = 0x1120;
constexpr TW_UINT16 ICAP_ROTATION = 0x1121;
constexpr TW_UINT16 ICAP_SUPPORTEDSIZES = 0x1122;
constexpr TW_UINT16 ICAP_THRESHOLD = 0x1123;
constexpr TW_UINT16 ICAP_XSCALING = 0x1124;
constexpr TW_UINT16 ICAP_YSCALING = 0x1125;
// Applies to the bit order of CCITT compressed codes, while ICAP_BITORDER covers the image data in
// general. ICAP_PIXELFLAVORCODES and ICAP_PIXELFLAVOR are divided in the same way.
constexpr TW_UINT16 ICAP_BITORDERCODES = 0x1126;
constexpr TW_UINT16 ICAP_PIXELFLAVORCODES = 0x1127;
constexpr TW_UINT16 ICAP_JPEGPIXELTYPE = 0x1128;
constexpr TW_UINT16 ICAP_TIMEFILL = 0x112A;
constexpr TW_UINT16 ICAP_BITDEPTH = 0x112B;
constexpr TW_UINT16 ICAP_BITDEPTHREDUCTION = 0x112C;
constexpr TW_UINT16 ICAP_UNDEFINEDIMAGESIZE = 0x112D;
constexpr TW_UINT16 ICAP_IMAGEDATASET = 0x112E;
constexpr TW_UINT16 ICAP_EXTIMAGEINFO = 0x112F;
constexpr TW_UINT16 ICAP_MINIMUMHEIGHT = 0x1130;
constexpr TW_UINT16 ICAP_MINIMUMWIDTH = 0x1131;
constexpr TW_UINT16 ICAP_AUTODISCARDBLANKPAGES = 0x1134;
constexpr TW_UINT16 ICAP_FLIPROTATION = 0x1136;
constexpr TW_UINT16 ICAP_BARCODEDETECTIONENABLED = 0x1137;
constexpr TW_UINT16 ICAP_SUPPORTEDBARCODETYPES = 0x1138;
constexpr TW_UINT16 ICAP_AUTOMATICBORDERDETECTION = 0x1150;
constexpr TW_UINT16 ICAP_AUTOMATICDESKEW = 0x1151;
constexpr TW_UINT16 ICAP_AUTOMATICROTATE = 0x1152;
constexpr TW_UINT16 ICAP_JPEGQUALITY = 0x1153;
constexpr TW_UINT16 ICAP_FEEDERTYPE = 0x1154;
constexpr TW_UINT16 ICAP_ICCPROFILE = 0x1155;
constexpr TW_UINT16 ICAP_AUTOSIZE = 0x1156;
constexpr TW_UINT16 ICAP_AUTOMATICCROPUSESFRAME = 0x1157;
constexpr TW_UINT16 ICAP_AUTOMATICLENGTHDETECTION = 0x1158;
constexpr TW_UINT16 ICAP_AUTOMATICCOLORENABLED = 0x1159;
constexpr TW_UINT16 ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE = 0x115A;
constexpr TW_UINT16 ICAP_COLORMANAGEMENTENABLED = 0x115B;
constexpr TW_UINT16 ICAP_IMAGEMERGE = 0x115C;
constexpr TW_UINT16 ICAP_IMAGEMERGEHEIGHTTHRESHOLD = 0x115D;
constexpr TW_UINT16 ICAP_SUPPORTEDEXTIMAGEINFO = 0x115E;
constexpr TW_UINT16 ICAP_FILMTYPE = 0x115F;
constexpr TW_UINT16 ICAP_MIRROR = 0x1160;
constexpr TW_UINT16 ICAP_JPEGSUBSAMPLING = 0x1161;

// Extended image information ids (DAT_EXTIMAGEINFO).
constexpr TW_UINT16 TWEI_BARCODEX = 0x1200;
constexpr TW_UINT16 TWEI_BARCODEY = 0x1201;
constexpr TW_UINT16 TWEI_BARCODETEXT = 0x1202;
constexpr TW_UINT16 TWEI_BARCODETYPE = 0x1203;
constexpr TW_UINT16 TWEI_BARCODECOUNT = 0x1219;
constexpr TW_UINT16 TWEI_BARCODECONFIDENCE = 0x121A;
constexpr TW_UINT16 TWEI_BARCODEROTATION = 0x121B;
constexpr TW_UINT16 TWEI_BARCODETEXTLENGTH = 0x121C;
constexpr TW_UINT16 TWEI_DOCUMENTNUMBER = 0x123A;
constexpr TW_UINT16 TWEI_PAGENUMBER = 0x123B;
constexpr TW_UINT16 TWEI_CAMERA = 0x123C;
constexpr TW_UINT16 TWEI_FRAMENUMBER = 0x123D;
constexpr TW_UINT16 TWEI_FRAME = 0x123E;
constexpr TW_UINT16 TWEI_PIXELFLAVOR = 0x123F;
// These ids go into TW_INFO.InfoID and form a number space of their own. They are not capability
// ids, although ICAP_SUPPORTEDEXTIMAGEINFO returns them as values.
constexpr TW_UINT16 TWEI_PAGESIDE = 0x1245;

// ---------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------

#pragma pack(push, 2)

struct TW_FIX32 {
    // Signed whole part; the number is Whole + Frac / 65536. Since Frac can only add, negative
    // fractions round Whole down: -1.25 is stored as Whole = -2 and Frac = 49152, because -2 +
    // 0.75 = -1.25.
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

struct TW_IDENTITY {
    // Assigned by the manager when the identity is opened. The same value must be passed on in
    // later calls, as it is what links them to the session.
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    // Combines DG_ groups with DF_ flags, so test single bits or mask with DG_MASK instead of
    // comparing the whole value. Packing puts the field at offset 50; natural alignment would move
    // it to 52.
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Data;
};

struct TW_STATUSUTF8 {
    // Input to the call: the status obtained earlier with DAT_STATUS, which is to be turned into
    // text. Size and UTF8string are the output.
    TW_STATUS Status;
    TW_UINT32 Size;
    TW_HANDLE UTF8string;
};

struct TW_CAPABILITY {
    TW_UINT16 Cap;
    // Before a get operation this may be TWON_DONTCARE16. Afterwards it names the container that
    // was returned and must be checked before the block is cast.
    TW_UINT16 ConType;
    // A memory handle, not the container itself. Lock it to obtain the address, unlock it after
    // reading, and free it once the container is no longer needed.
    TW_HANDLE hContainer;
};

// Container formats. ItemList is the first item of a list whose length NumItems gives; a container
// block is as long as its fixed fields plus its items (see the offset checks below), not sizeof.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    // Shorter values are widened to 32 bits: an INT16 of -1 stored as 0x0000FFFF must be cast back
    // to TW_INT16, or it reads as 65535. Longer types run past this field, so a TWTY_STR32 value
    // needs a block of 2 + 34 = 36 bytes, not sizeof.
    TW_UINT32 Item;
};

struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // A zero-based position in ItemList, not the value itself, and so is DefaultIndex. Check it
    // against NumItems before use: with the items 100, 200 and 300, an index of 2 selects 300.
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    // Items are packed at the size given by ItemType. Three 16-bit items need 14 + 3 * 2 = 20
    // bytes, although sizeof the record is 16.
    TW_UINT8 ItemList[1];
};

struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    // The range holds (MaxValue - MinValue) / StepSize + 1 values: 100 to 600 in steps of 50 gives
    // 11. A zero step must be ruled out before dividing. For TWTY_FIX32 the five fields carry the
    // bits of a TW_FIX32, so convert them before any arithmetic.
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};

struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT8 ItemList[1];
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

// pEvent points at the platform's window message record of the application.
struct TW_EVENT {
    TW_MEMREF pEvent;
    // Filled in by the source. MSG_NULL means there is nothing to act on; MSG_XFERREADY or
    // MSG_CLOSEDSREQ tells the application to start transfers or to disable the source.
    TW_UINT16 TWMessage;
};

struct TW_PENDINGXFERS {
    // Zero means that no images are left. A source that does not know the number reports -1, which
    // this unsigned field shows as 65535, so loop while it is non-zero and do not use it to size
    // an array.
    TW_UINT16 Count;
    union {
        TW_UINT32 EOJ;
        TW_UINT32 Reserved;
    };
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    // The buffer the application allocates must lie between MinBufSize and this limit, with
    // Preferred as the best choice. TWON_DONTCARE32 here means no upper limit and must not be used
    // as an allocation size.
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};

struct TW_SETUPFILEXFER {
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};

struct TW_MEMORY {
    TW_UINT32 Flags;
    // Size in bytes of the memory behind TheMem, not the amount of image data in it. For a strip,
    // that amount is TW_IMAGEMEMXFER.BytesWritten.
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};

struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    // Distance between the starts of two rows, including padding. Advance by this value: a row of
    // 1001 8-bit pixels may take 1004 bytes, and stepping by Columns would skew the image.
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    // May be -1 when the source does not know the height before scanning ends. Check for that
    // before computing a buffer size from it.
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    // Has room for eight samples, of which the first SamplesPerPixel count. 8-bit RGB has
    // SamplesPerPixel = 3, the entries 8, 8, 8 and BitsPerPixel = 24; a row of 2480 such pixels
    // holds 7440 bytes before padding.
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
};

// Item holds the data itself when it fits in 8 bytes, else a handle of the items.
struct TW_INFO {
    TW_UINT16 InfoID;
    TW_UINT16 ItemType;
    TW_UINT16 NumItems;
    union {
        // Result for this single item. The call as a whole can succeed while one item reports
        // TWRC_INFONOTSUPPORTED or TWRC_DATANOTAVAILABLE, so check this before using Item.
        TW_UINT16 ReturnCode;
        TW_UINT16 CondCode;
    };
    TW_UINTPTR Item;
};

struct TW_EXTIMAGEINFO {
    TW_UINT32 NumInfos;
    // First of NumInfos entries that follow each other in one block. Three entries need 4 + 3 * 16
    // = 52 bytes in a 64-bit build and 4 + 3 * 12 = 40 in a 32-bit one.
    TW_INFO Info[1];
};

struct TW_CUSTOMDSDATA {
    TW_UINT32 InfoLength;
    TW_HANDLE hData;
};

struct TW_ELEMENT8 {
    TW_UINT8 Index;
    TW_UINT8 Channel1;
    TW_UINT8 Channel2;
    TW_UINT8 Channel3;
};

struct TW_GRAYRESPONSE {
    // First element of a longer table, and the record has no field for its length. The length
    // follows from the pixel depth: 8 bits need 256 elements, or 1024 bytes, so passing a plain
    // TW_GRAYRESPONSE variable would be too short.
    TW_ELEMENT8 Response[1];
};

struct TW_RGBRESPONSE {
    TW_ELEMENT8 Response[1];
};

struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;
    // Unlike the response tables, this array has its full length in the record. NumColors tells
    // how many entries are in use.
    TW_ELEMENT8 Colors[256];
};

struct TW_JPEGCOMPRESSION {
    TW_UINT16 ColorSpace;
    TW_UINT32 SubSampling;
    TW_UINT16 NumComponents;
    TW_UINT16 RestartFrequency;
    // Maps a colour component to its entry in QuantTable, so components can share a table: 0, 1, 1
    // gives the first its own and lets the other two share. HuffmanMap does the same for HuffmanDC
    // and HuffmanAC, which have two entries each, so its values must be 0 or 1.
    TW_UINT16 QuantMap[4];
    TW_MEMORY QuantTable[4];
    TW_UINT16 HuffmanMap[4];
    TW_MEMORY HuffmanDC[2];
    TW_MEMORY HuffmanAC[2];
};

struct TW_DEVICEEVENT {
    // Decides which of the later fields are meaningful; the battery fields, for example, belong to
    // TWDE_CHECKBATTERY. It is 32 bits wide although the TWDE_ constants have 16.
    TW_UINT32 Event;
    TW_STR255 DeviceName;
    TW_UINT32 BatteryMinutes;
    TW_INT16 BatteryPercentage;
    TW_INT32 PowerSupply;
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_UINT32 FlashUsed2;
    TW_UINT32 AutomaticCapture;
    TW_UINT32 TimeBeforeFirstCapture;
    TW_UINT32 TimeBetweenCaptures;
};

struct TW_FILESYSTEM {
    TW_STR255 InputName;
    TW_STR255 OutputName;
    // Carries the position of a directory walk from MSG_GETFIRSTFILE through MSG_GETNEXTFILE to
    // MSG_GETCLOSE. Pass the same value throughout and finish with MSG_GETCLOSE so that the source
    // can release it.
    TW_MEMREF Context;
    union {
        TW_INT32 Recursive;
        // Shares its storage with the 32-bit Recursive but covers two of the four bytes. Clear the
        // record first, or the other two bytes keep old data that shows up when Recursive is read.
        TW_BOOL Subdirectories;
    };
    union {
        TW_INT32 FileType;
        TW_UINT32 FileSystemType;
    };
    TW_UINT32 Size;
    TW_STR32 CreateTimeDate;
    TW_STR32 ModifiedTimeDate;
    TW_UINT32 FreeSpace;
    TW_INT32 NewImageSize;
    TW_UINT32 NumberOfFiles;
    TW_UINT32 NumberOfSnippets;
    TW_UINT32 DeviceGroupMask;
    TW_INT8 Reserved[508];
};

struct TW_PASSTHRU {
    TW_MEMREF pCommand;
    TW_UINT32 CommandBytes;
    TW_INT32 Direction;
    TW_MEMREF pData;
    TW_UINT32 DataBytes;
    // Output of the call: how many of the DataBytes were really moved. It can be smaller, so use
    // this count when reading pData.
    TW_UINT32 DataBytesXfered;
};

struct TW_AUDIOINFO {
    TW_STR255 Name;
    TW_UINT32 Reserved;
};

struct TW_CALLBACK {
    TW_MEMREF CallBackProc;
    // Has 32 bits in both word sizes, so it cannot carry a pointer in a 64-bit build; pass an
    // index or id instead. TW_CALLBACK2 has a pointer-wide RefCon for that purpose.
    TW_UINT32 RefCon;
    TW_INT16 Message;
};

struct TW_CALLBACK2 {
    TW_MEMREF CallBackProc;
    TW_UINTPTR RefCon;
    TW_INT16 Message;
};

// Entry points. The manager's entry, a source's entry and the four memory functions that the
// manager hands a source with DAT_ENTRYPOINT / MSG_SET.
extern "C" {
// A null destination addresses the manager itself; otherwise the call is forwarded to the source
// named there. The record type behind data follows from dat, and the compiler cannot check that
// the two match.
typedef TW_UINT16 (*DSMENTRYPROC)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
                                  TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
// Has no destination parameter, since a call that arrives here has already been routed to this
// source. The remaining parameters keep the order of DSMENTRYPROC.
typedef TW_UINT16 (*DSENTRYPROC)(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                                 TW_MEMREF data);
// Returns a handle that must not be dereferenced. Lock it to get an address, fill the block,
// unlock it and then pass the handle on; both sides must use this same set of functions, because
// one often frees what the other allocated.
typedef TW_HANDLE (*DSM_MEMALLOCATE)(TW_UINT32 size);
typedef void (*DSM_MEMFREE)(TW_HANDLE handle);
typedef TW_MEMREF (*DSM_MEMLOCK)(TW_HANDLE handle);
typedef void (*DSM_MEMUNLOCK)(TW_HANDLE handle);
}

struct TW_ENTRYPOINT {
    // Set to sizeof(TW_ENTRYPOINT) before the record is requested, so that the other side can
    // check the layout. Packing leaves no gap after it: the first function pointer is at offset 4,
    // even in 64-bit builds.
    TW_UINT32 Size;
    DSMENTRYPROC DSM_Entry;
    DSM_MEMALLOCATE DSM_MemAllocate;
    DSM_MEMFREE DSM_MemFree;
    DSM_MEMLOCK DSM_MemLock;
    DSM_MEMUNLOCK DSM_MemUnlock;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------------
// Layout checks for both word sizes (P is the pointer size of the build)
// ---------------------------------------------------------------------------------------------------

namespace twain_layout {
constexpr std::size_t P = kTwPointerSize;
// Picks the expected size for the current build: bySize(12, 8) is 12 with 8-byte pointers and 8
// with 4-byte ones. It must stay constexpr, as its result is used inside static_assert.
constexpr std::size_t bySize(std::size_t size64, std::size_t size32) {
    return P == 8 ? size64 : size32;
}
} // namespace twain_layout

static_assert(sizeof(TW_STR32) == 34 && sizeof(TW_STR64) == 66, "fixed strings");
static_assert(sizeof(TW_STR128) == 130 && sizeof(TW_STR255) == 256, "fixed strings");
static_assert(sizeof(TW_FIX32) == 4, "TW_FIX32");
static_assert(sizeof(TW_FRAME) == 16, "TW_FRAME");
static_assert(sizeof(TW_VERSION) == 42, "TW_VERSION");
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY");
// Offsets are checked as well as the size, because two fields of equal width could be swapped
// without changing the total of 156.
static_assert(offsetof(TW_IDENTITY, ProtocolMajor) == 46 && offsetof(TW_IDENTITY, SupportedGroups) == 50,
              "TW_IDENTITY fields");
static_assert(offsetof(TW_IDENTITY, Manufacturer) == 54 && offsetof(TW_IDENTITY, ProductName) == 122,
              "TW_IDENTITY strings");
static_assert(sizeof(TW_STATUS) == 4, "TW_STATUS");
static_assert(sizeof(TW_STATUSUTF8) == twain_layout::bySize(16, 12), "TW_STATUSUTF8");
static_assert(sizeof(TW_CAPABILITY) == twain_layout::bySize(12, 8), "TW_CAPABILITY");
static_assert(offsetof(TW_CAPABILITY, hContainer) == 4, "TW_CAPABILITY handle");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE");
// The list starts at 14, and its single byte brings the record to 15, which 2-byte alignment
// rounds up to 16. Block sizes must therefore start from the offset and not from sizeof.
static_assert(offsetof(TW_ENUMERATION, ItemList) == 14 && sizeof(TW_ENUMERATION) == 16, "TW_ENUMERATION");
static_assert(offsetof(TW_RANGE, DefaultValue) == 14 && offsetof(TW_RANGE, CurrentValue) == 18, "TW_RANGE");
static_assert(sizeof(TW_RANGE) == 22, "TW_RANGE");
static_assert(offsetof(TW_ARRAY, ItemList) == 6 && sizeof(TW_ARRAY) == 8, "TW_ARRAY");
static_assert(sizeof(TW_USERINTERFACE) == twain_layout::bySize(12, 8), "TW_USERINTERFACE");
static_assert(sizeof(TW_EVENT) == twain_layout::bySize(10, 6), "TW_EVENT");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS");
static_assert(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER");
static_assert(sizeof(TW_SETUPFILEXFER) == 260, "TW_SETUPFILEXFER");
static_assert(sizeof(TW_MEMORY) == twain_layout::bySize(16, 12), "TW_MEMORY");
static_assert(sizeof(TW_IMAGEMEMXFER) == twain_layout::bySize(42, 38), "TW_IMAGEMEMXFER");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO");
static_assert(sizeof(TW_IMAGELAYOUT) == 28, "TW_IMAGELAYOUT");
static_assert(sizeof(TW_INFO) == twain_layout::bySize(16, 12), "TW_INFO");
static_assert(sizeof(TW_EXTIMAGEINFO) == twain_layout::bySize(20, 16), "TW_EXTIMAGEINFO");
static_assert(sizeof(TW_CUSTOMDSDATA) == twain_layout::bySize(12, 8), "TW_CUSTOMDSDATA");
static_assert(sizeof(TW_ELEMENT8) == 4 && sizeof(TW_GRAYRESPONSE) == 4 && sizeof(TW_RGBRESPONSE) == 4,
              "TW_ELEMENT8");
static_assert(sizeof(TW_PALETTE8) == 1028, "TW_PALETTE8");
// In 64-bit builds this is 18 bytes up to QuantTable, 4 * 16 for it, 8 for HuffmanMap and 4 * 16
// for the Huffman tables, 154 in total. The eight TW_MEMORY records are 4 bytes shorter in 32-bit
// builds, which explains the difference of 32.
static_assert(sizeof(TW_JPEGCOMPRESSION) == twain_layout::bySize(154, 122), "TW_JPEGCOMPRESSION");
static_assert(sizeof(TW_DEVICEEVENT) == 294, "TW_DEVICEEVENT");
static_assert(sizeof(TW_FILESYSTEM) == twain_layout::bySize(1128, 1124), "TW_FILESYSTEM");
static_assert(sizeof(TW_PASSTHRU) == twain_layout::bySize(32, 24), "TW_PASSTHRU");
static_assert(sizeof(TW_AUDIOINFO) == 260, "TW_AUDIOINFO");
static_assert(sizeof(TW_CALLBACK) == twain_layout::bySize(14, 10), "TW_CALLBACK");
// Both callback records have 10 bytes in a 32-bit build, so a mix-up of the two shows in their
// sizes in 64-bit builds alone: 14 against 18.
static_assert(sizeof(TW_CALLBACK2) == twain_layout::bySize(18, 10), "TW_CALLBACK2");
static_assert(sizeof(TW_ENTRYPOINT) == twain_layout::bySize(44, 24), "TW_ENTRYPOINT");
// The size field and one pointer come first: 4 + 8 = 12 or 4 + 4 = 8. A wrong offset here would
// make a source call a different function from the one it means to.
static_assert(offsetof(TW_ENTRYPOINT, DSM_MemAllocate) == twain_layout::bySize(12, 8), "TW_ENTRYPOINT");
