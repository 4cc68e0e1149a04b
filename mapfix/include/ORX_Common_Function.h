/* ORX_Common_Function: position correction for the map view.
 *
 * Turns a WGS-84 GPS position into the offset coordinate system (GCJ-02) that
 * Chinese map tiles use, by the public formula. Its parameters (ellipsoid and the
 * bounding box of the area where the offset applies) come from a small text table,
 * "CommonData.gft", loaded once at start; the format is described in
 * resources/map/gmap/CommonData.gft itself.
 *
 * Threading: QLE_Common_Function_Initialize may be called from any thread, also
 * while other threads call QLE_Common_Function_UpdateXY; each call sees either the
 * old or the new table, never a mixture.
 */
#ifndef ORX_COMMON_FUNCTION_H
#define ORX_COMMON_FUNCTION_H

#if defined(__GNUC__)
#define QLE_API __attribute__((visibility("default")))
#else
#define QLE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the table at `path` (UTF-8). Returns 1 when loaded; 0 when the file is
 * missing or not a valid table, and then no table is in use. */
QLE_API int QLE_Common_Function_Initialize(const char *path);

/* Corrects one position (degrees, east and north positive). Positions outside the
 * table's area, and every position while no table is loaded, come back unchanged.
 * Returns 1 when a table was applied (the position may still be unchanged when it
 * lies outside the area), 0 without a table or with a null output. */
QLE_API int QLE_Common_Function_UpdateXY(float lon, float lat, float *outLon, float *outLat);

#ifdef __cplusplus
}
#endif

#endif
