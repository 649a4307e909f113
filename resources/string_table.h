#pragma once
// The program's string table: string resource numbers and their resource
// texts. Nearly every resource text is a key of the string database
// (strings.xml); LoadLocalisedString (text/string_store.h) turns a number
// into the text of its key in the current language. A few resource texts are
// plain texts with no key; they are shown as they are in every language.
//
// The table exists in one language only: its texts are keys and are never
// translated themselves. Numbers are internal to the program except 154-159:
// the keys of a node's metadata record are the decimal numbers of the grid's
// column titles, and those numbers are stored in project files. The map page
// asks for its texts by number (149, 234, 238-241, 248, 276, 277, 623), so those
// stay fixed as well. The status-bar prompt of a command (MYID_*) and the
// status bar's resting text (AFX_IDS_IDLEMESSAGE, 0xE001) have the number of
// the command, as the frame looks a prompt up by command id.
//
// Adding a text: append one X(KEY, NUMBER) line at the end of
// MW_STRING_KEYS with a free number from 486 upward, and one
// <Strings> block for the key in strings.xml. A duplicate number does not
// compile.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// X(KEY, NUMBER): the resource text of NUMBER is the key "KEY".
#define MW_STRING_KEYS(X)                  \
  X(AFX_IDS_IDLEMESSAGE, 57345)            \
  X(APP_ABOUT, 301)                        \
  X(DEUTSCH, 302)                          \
  X(EDIT, 303)                             \
  X(EDIT_COPY, 304)                        \
  X(EDIT_CUT, 305)                         \
  X(EDIT_PASTE, 306)                       \
  X(ENGLISH, 307)                          \
  X(FILE, 308)                             \
  X(FILE_EXIT, 309)                        \
  X(FILE_META_EXPORT, 310)                 \
  X(FILE_MRU_FILE1, 311)                   \
  X(FILE_NEW, 312)                         \
  X(FILE_OPEN, 313)                        \
  X(FILE_PRINT, 314)                       \
  X(FILE_PRINT_PREVIEW, 315)               \
  X(FILE_PRINT_SETUP, 316)                 \
  X(FILE_SAVE, 317)                        \
  X(FILE_SAVE_AS, 318)                     \
  X(HELP, 319)                             \
  X(HELP_DOC, 320)                         \
  X(HELP_LICENSE, 321)                     \
  X(HELP_SHOW_SPLASH, 322)                 \
  X(IDS_ADDRESSTIP, 276)                   \
  X(IDS_AFXBARRES_NAV_PANE_OPTIONS, 323)   \
  X(IDS_AFXBARRES_SHOW_FEWER_BUTTONS, 324) \
  X(IDS_AFXBARRES_SHOW_MORE_BUTTONS, 325)  \
  X(IDS_AFXBARRES_TOOLBAR_OPTIONS, 326)    \
  X(IDS_ALL_RIGHTS, 327)                   \
  X(IDS_APP_ABOUT, 328)                    \
  X(IDS_APP_LOOK, 329)                     \
  X(IDS_APPLOOKTIP, 330)                   \
  X(IDS_BTN_APPLY, 331)                    \
  X(IDS_BTN_CANCEL, 332)                   \
  X(IDS_BTN_NO, 333)                       \
  X(IDS_BTN_OK, 334)                       \
  X(IDS_BTN_YES, 335)                      \
  X(IDS_BUTTON_ADD, 336)                   \
  X(IDS_BUTTON_ALL, 337)                   \
  X(IDS_BUTTON_DELETE, 149)                \
  X(IDS_BUTTON_NEXT, 338)                  \
  X(IDS_BUTTON_NONE, 339)                  \
  X(IDS_BUTTON_PREV, 340)                  \
  X(IDS_BUTTON_PREV1, 341)                 \
  X(IDS_CHECK_ACTIVE, 342)                 \
  X(IDS_CHECKAGG, 343)                     \
  X(IDS_CHOOSEAGG, 344)                    \
  X(IDS_CHOOSEFIRST, 345)                  \
  X(IDS_CLOSE_SHORTHELP, 346)              \
  X(IDS_CONTACT_LV_COL0, 347)              \
  X(IDS_CONTACT_LV_COL1, 348)              \
  X(IDS_DONE, 349)                         \
  X(IDS_DOWNLOADDLG, 350)                  \
  X(IDS_DOWNLOADHINT, 351)                 \
  X(IDS_DOWNLOADMAINPAGE, 352)             \
  X(IDS_ERR_NAMEFORMAT, 353)               \
  X(IDS_ERROR_SERIALNUMBERMISMATCH, 354)   \
  X(IDS_ERRORMINMAX, 185)                  \
  X(IDS_EXTMUSTBETXT, 355)                 \
  X(IDS_FILENAME_LABEL, 356)               \
  X(IDS_GB_CONTROLLER, 357)                \
  X(IDS_GB_MEASURED, 358)                  \
  X(IDS_GB_RESULTS, 359)                   \
  X(IDS_GREATEROREQUAL, 360)               \
  X(IDS_GRID_COL_ACTIVE, 159)              \
  X(IDS_GRID_COL_ADDRESS, 157)             \
  X(IDS_GRID_COL_CONTACT, 156)             \
  X(IDS_GRID_COL_CUSTOMERID, 154)          \
  X(IDS_GRID_COL_NAME, 155)                \
  X(IDS_GRID_COL_STA, 158)                 \
  X(IDS_HIGHPACKETCOUNT, 361)              \
  X(IDS_INPUTERROR, 362)                   \
  X(IDS_INVALIDCHAR, 363)                  \
  X(IDS_LABEL_RESULTS, 364)                \
  X(IDS_LANGUAGE, 365)                     \
  X(IDS_LEGEND_BAD, 240)                   \
  X(IDS_LEGEND_GOOD, 239)                  \
  X(IDS_LEGEND_TITLE, 238)                 \
  X(IDS_LEGEND_UNUSED, 241)                \
  X(IDS_LESSOREQUAL, 366)                  \
  X(IDS_LOADRESULTS, 367)                  \
  X(IDS_LVC_SIMULATION1, 368)              \
  X(IDS_LVC_SIMULATION2, 369)              \
  X(IDS_MAXMETADATAFILENAME, 370)          \
  X(IDS_METADATAGRID, 371)                 \
  X(IDS_METADATAITEM, 372)                 \
  X(IDS_METADATANETWORKTIP, 373)           \
  X(IDS_METADATANODETIP, 374)              \
  X(IDS_META_EXPORT_REPLACED, 531)         \
  X(IDS_META_EXPORT_REPLACE, 532)          \
  X(IDS_MINIMALCUT, 375)                   \
  X(IDS_MUSTSTARTWITHMD, 376)              \
  X(IDS_NETWORKBARTIP, 377)                \
  X(IDS_NETWORKBARTITLE, 378)              \
  X(IDS_NETWORKS, 379)                     \
  X(IDS_NETWORKUNREALISABLE, 380)          \
  X(IDS_NETWORLUNIQUE, 381)                \
  X(IDS_NODE_DELETE, 382)                  \
  X(IDS_NOINTERNET, 383)                   \
  X(IDS_NONODES, 384)                      \
  X(IDS_NUMBERSONLY, 385)                  \
  X(IDS_OUTPUTPANE_TEXT, 386)              \
  X(IDS_OUTPUTPANE_TEXT2, 387)             \
  X(IDS_OUTPUTTIP, 388)                    \
  X(IDS_PLACEMARKERTIP, 277)               \
  X(IDS_PLACENODE, 234)                    \
  X(IDS_PLACENOTFOUND, 248)                \
  X(IDS_PREVIEWPANE, 389)                  \
  X(IDS_RESULTSBARTIP, 390)                \
  X(IDS_RESULTSBARTITLE, 391)              \
  X(IDS_SAVE, 392)                         \
  X(IDS_SAVERESULTS, 393)                  \
  X(IDS_SHORT_HELP, 394)                   \
  X(IDS_SHOWALLDAGS, 395)                  \
  X(IDS_SHOWDAGS, 396)                     \
  X(IDS_SIMULATIONBARTIP, 397)             \
  X(IDS_SIMULATIONBARTITLE, 398)           \
  X(IDS_SPLASH_DONTSHOW, 399)              \
  X(IDS_SPLASH_GOTOHELP, 400)              \
  X(IDS_SPLASH_STEPS, 401)                 \
  X(IDS_START_SIMULATION, 402)             \
  X(IDS_STATIC_ADRORNO, 403)               \
  X(IDS_STATIC_CUSTOMERNAME, 404)          \
  X(IDS_STATIC_DESCRIPTION, 405)           \
  X(IDS_STATIC_FIRSTNAME, 406)             \
  X(IDS_STATIC_FREQ, 407)                  \
  X(IDS_STATIC_GB_CONTACT, 408)            \
  X(IDS_STATIC_LASTNAME, 409)              \
  X(IDS_STATIC_NETWORK, 410)               \
  X(IDS_STATIC_NODE, 411)                  \
  X(IDS_STATIC_PLZ, 412)                   \
  X(IDS_STATIC_STA, 413)                   \
  X(IDS_STATIC_STREET, 414)                \
  X(IDS_STATIC_TITLE, 415)                 \
  X(IDS_TEXTCOUNTAGGNODEMAX, 416)          \
  X(IDS_TEXTCOUNTAGGNODEMIN, 417)          \
  X(IDS_TEXTDATARATE, 418)                 \
  X(IDS_TEXTNETORK, 419)                   \
  X(IDS_TEXTNODENAME, 420)                 \
  X(IDS_TEXTSERIENNUMMER, 421)             \
  X(IDS_TEXTTYPE, 422)                     \
  X(IDS_TTIP_AGG_NET, 423)                 \
  X(IDS_TTIP_ALLDAGS_RES, 424)             \
  X(IDS_TTIP_BACKTOPLANNING_WAR, 425)      \
  X(IDS_TTIP_CANCEL_SIM, 426)              \
  X(IDS_TTIP_COMBOTYPE_NET, 427)           \
  X(IDS_TTIP_DAGS_RES, 428)                \
  X(IDS_TTIP_LIST_SIM, 429)                \
  X(IDS_TTIP_LOAD_RES, 430)                \
  X(IDS_TTIP_NETWORKNAME_NET, 431)         \
  X(IDS_TTIP_NEXT_RES, 432)                \
  X(IDS_TTIP_NEXT_SIM, 433)                \
  X(IDS_TTIP_NODENAME_NET, 434)            \
  X(IDS_TTIP_PREV_RES, 435)                \
  X(IDS_TTIP_PREV_SIM, 436)                \
  X(IDS_TTIP_PREV1_RES, 437)               \
  X(IDS_TTIP_PREV1_SIM, 438)               \
  X(IDS_TTIP_SAVE_SIM, 439)                \
  X(IDS_TTIP_SERIAL_NET, 440)              \
  X(IDS_TTIP_SIMULATEANYHOW_WAR, 441)      \
  X(IDS_TTIP_START_SIM, 442)               \
  X(IDS_TTIP_TREE_NET, 443)                \
  X(IDS_UNTITLED, 108)                     \
  X(IDS_WALL_HIGH, 444)                    \
  X(IDS_WALL_LOW, 445)                     \
  X(IDS_WALL_MIDDLE, 446)                  \
  X(IDS_WALL_NOATTENUATION, 447)           \
  X(IDS_WALL_ROOF, 448)                    \
  X(IDS_WARNING, 449)                      \
  X(IDS_WARNING_BACK, 450)                 \
  X(IDS_WARNING_EXTRA, 451)                \
  X(IDS_WARNING_GO, 452)                   \
  X(IDS_WARNING_TEXT, 453)                 \
  X(IDS_WARNINGBARTITLE, 454)              \
  X(LANGUAGE, 455)                         \
  X(MY_IDS_OPENFILE, 456)                  \
  X(MY_IDS_SAVEFILECOPY, 457)              \
  X(MYAFX_IDP_ASK_TO_SAVE, 458)            \
  X(MYID_APP_ABOUT, 57664)                 \
  X(MYID_EDIT_COPY, 57634)                 \
  X(MYID_EDIT_CUT, 57635)                  \
  X(MYID_EDIT_PASTE, 57637)                \
  X(MYID_EDIT_REDO, 57644)                 \
  X(MYID_EDIT_UNDO, 57643)                 \
  X(MYID_FILE_EXIT, 57665)                 \
  X(MYID_FILE_META_EXPORT, 32906)          \
  X(MYID_FILE_MRU_FILE1, 57616)            \
  X(MYID_FILE_NEW, 57600)                  \
  X(MYID_FILE_OPEN, 57601)                 \
  X(MYID_FILE_PRINT, 57607)                \
  X(MYID_FILE_PRINT_PREVIEW, 57609)        \
  X(MYID_FILE_PRINT_SETUP, 57606)          \
  X(MYID_FILE_SAVE, 57603)                 \
  X(MYID_FILE_SAVE_AS, 57604)              \
  X(MYID_HELP_DOC, 32911)                  \
  X(MYID_VIEW_APP_LOOK, 32950)             \
  X(MYID_VIEW_STATUS_BAR, 59393)           \
  X(MYID_VIEW_TOOLBAR, 59392)              \
  X(MYID_WEB_REFRESH, 32833)               \
  X(MYIDHELP_LICENSE, 32913)               \
  X(MYIDHELP_SHOW_SPLASH, 32919)           \
  X(VIEW, 482)                             \
  X(VIEW_APP_LOOK, 483)                    \
  X(VIEW_STATUS_BAR, 484)                  \
  X(VIEW_TOOLBAR, 485)                     \
  X(IDS_OUTPUTPANE_TEXT_ONE, 621)          \
  X(IDS_NORESULTSLOADED, 622)              \
  X(IDS_MAP_LABELS, 623)                   \
  X(IDS_IMPORT_META_UTF8, 624)             \
  X(IDS_IMPORT_STATION, 625)               \
  X(IDS_IMPORT_ACTIVE, 626)                \
  X(IDS_IMPORT_COLUMNS, 627)               \
  X(IDS_IMPORT_COL_COLUMN, 628)            \
  X(IDS_IMPORT_COL_FIELD, 629)             \
  X(IDS_IMPORT_FIELD_IGNORED, 630)         \
  X(IDS_IMPORT_FIELD_LATITUDE, 631)        \
  X(IDS_IMPORT_FIELD_LONGITUDE, 632)       \
  X(IDS_IMPORT_FIELD_NAME, 633)            \
  X(IDS_IMPORT_FIELD_SERIAL, 634)          \
  X(IDS_IMPORT_FIELD_BUILDING_TYPE, 635)   \
  X(IDS_IMPORT_FIELD_AGGREGATION, 636)     \
  X(IDS_IMPORT_FIELD_CUSTOMER_ID, 637)     \
  X(IDS_IMPORT_FIELD_CUSTOMER_NAME, 638)   \
  X(IDS_IMPORT_FIELD_CONTACTS, 639)        \
  X(IDS_IMPORT_FIELD_ADDRESS, 640)         \
  X(IDS_IMPORT_FIELD_STATION_ADDRESS, 641) \
  X(IDS_IMPORT_FIELD_ACTIVE, 642)          \
  X(IDS_OPEN_READING, 643)                 \
  /* end of MW_STRING_KEYS */

// T(NAME, NUMBER, TEXT): the resource text of NUMBER is TEXT itself, which has
// no key in the database. The two document template texts hold real line
// feeds between their seven fields (window title, document name, new-file
// name, filter name, filter extension, file type identifier, file type
// name; the last two are unused: the MIME type in meshwright-mime.xml and
// the desktop entry register the file type); read them raw with
// LoadStringResource, never through LoadLocalisedString, whose line-break
// rule would change them.
#define MW_STRING_TEXTS(T)                                                                \
  T(IDS_TOOLBAR_STANDARD, 101, "Standard")                                                \
  T(IDS_CUSTOMIZE, 104, "Customize...")                                                   \
  T(IDS_ERRORTXT, 109, "The string database could not be opened: %s")                     \
  T(IDR_MAINFRAME, 128,                                                                   \
    "Meshwright\n\n\nMeshwright(*.mwp)\n.mwp\nMeshwright.Document\nMeshwright Document")  \
  T(IDR_METADATAEXPORT, 225,                                                              \
    "Meshwright\n\n\nMeshwright (*.txt)\n.txt\nMeshwright.Document\nMeshwright Document") \
  T(IDS_DAGINFO_OPEN, 226, "DAGInfo Öffnen")                                              \
  T(IDS_DAGINFO_FILTER, 227, "DAGInfo (*.csv)")                                           \
  T(IDS_RESULTS_FILTER, 228, "Meshwright (*.mwr)")                                        \
  /* end of MW_STRING_TEXTS */

namespace mw::res {

// One constant per string resource, named as its key: res::IDS_UNTITLED == 108.
// (Do not pull this namespace in with a using-directive: some keys are plain
// words such as FILE or EDIT.)
#define MW_STRING_CONSTANT(name, number, ...) inline constexpr int name = number;
MW_STRING_KEYS(MW_STRING_CONSTANT)
MW_STRING_TEXTS(MW_STRING_CONSTANT)
#undef MW_STRING_CONSTANT

// The resource of type "XML" that holds the string database.
inline constexpr int IDR_STRINGDATABASE = 221;

}  // namespace mw::res

namespace mw {

// One entry of the string table. bKey: the text is a key of the database.
struct SStringResource {
  int nId;
  const char* pszText;
  bool bKey;
};

// Every entry, in ascending order of number.
std::span<const SStringResource> StringTable();

// The resource text of a number, or nullopt when the number has no string.
std::optional<std::string_view> FindStringResource(int nId);

// The number whose resource text is the key, or nullopt.
std::optional<int> FindStringResourceByKey(std::string_view key);

// A compiled-in resource of the given type ("XML") and number, as raw bytes
// (for the string database: UTF-8 with a byte order mark). nullopt when
// there is none.
std::optional<std::string_view> FindBinaryResource(std::string_view type, int nId);

}  // namespace mw
