// Anchors the resource library so that it exists before its first file does.
void kzResourcesAnchor()
{
}
